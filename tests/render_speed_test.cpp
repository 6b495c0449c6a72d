// What the renderer does to stay fast, held to drawing the same picture:
// shapes' opacity moved onto their paint, opaque pictures copied, huge
// ones kept as their part in the clip.
#include <cairo.h>
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "runtime/player.h"
#include "runtime/render/art.h"
#include "runtime/render/bitmaps.h"
#include "runtime/render/render.h"

namespace {

TEST(RenderOpacity, LoneShapesTakeTheirOpacityOnTheirPaint) {
  struct Case {
    const char* what;
    const char* in;
    const char* out;  // nullptr: left as it is
  };
  const Case cases[] = {
      {"filled circle", R"svg(<circle cx="1" cy="2" r="3" fill="#fff" opacity="0.4"/>)svg",
       R"svg(<circle cx="1" cy="2" r="3" fill="#fff" fill-opacity="0.4"/>)svg"},
      {"fill left to its default", R"svg(<rect width="4" height="4" opacity=".5"/>)svg",
       R"svg(<rect width="4" height="4" fill-opacity=".5"/>)svg"},
      {"stroke over no fill", R"svg(<path d="M0 0L9 9" fill="none" stroke="#000" stroke-width="2" opacity="0.3"/>)svg",
       R"svg(<path d="M0 0L9 9" fill="none" stroke="#000" stroke-width="2" stroke-opacity="0.3"/>)svg"},
      {"stroke set to none", R"svg(<ellipse rx="2" ry="1" fill="red" stroke="none" opacity="0.7"/>)svg",
       R"svg(<ellipse rx="2" ry="1" fill="red" stroke="none" fill-opacity="0.7"/>)svg"},
      // The stroke covers part of the fill: one opacity over both is not
      // two opacities.
      {"fill and stroke", R"svg(<circle r="3" fill="#fff" stroke="#000" opacity="0.4"/>)svg", nullptr},
      {"opacity of its own paint too", R"svg(<circle r="3" fill="#fff" fill-opacity="0.5" opacity="0.4"/>)svg",
       nullptr},
      {"styled", R"svg(<circle r="3" style="stroke:#000" opacity="0.4"/>)svg", nullptr},
      {"by class", R"svg(<circle r="3" class="k" opacity="0.4"/>)svg", nullptr},
      {"clipped", R"svg(<rect width="3" height="3" clip-path="url(#c)" opacity="0.4"/>)svg", nullptr},
      {"filtered", R"svg(<rect width="3" height="3" filter="url(#f)" opacity="0.4"/>)svg", nullptr},
      {"a group's opacity", R"svg(<g opacity="0.4"><circle r="3"/><circle r="2"/></g>)svg", nullptr},
      {"an element with children", R"svg(<rect width="3" height="3" opacity="0.4"><title>t</title></rect>)svg",
       nullptr},
      {"no opacity", R"svg(<circle r="3" fill="#fff"/>)svg", nullptr},
      {"stop-opacity is not opacity", R"svg(<stop offset="0" stop-color="#fff" stop-opacity="0.2"/>)svg", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(render::flattenOpacity(c.in), c.out ? c.out : c.in);
  }
  // Several in one document, the text between them kept.
  std::string doc = std::string("<svg>\n  ") + cases[0].in + "\n  " + cases[4].in + "\n  " + cases[2].in + "\n</svg>";
  std::string want =
      std::string("<svg>\n  ") + cases[0].out + "\n  " + cases[4].in + "\n  " + cases[2].out + "\n</svg>";
  EXPECT_EQ(render::flattenOpacity(doc), want);
}

cairo_surface_t* rasterise(const std::string& svg, int w, int h) {
  GError* e = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &e);
  EXPECT_NE(handle, nullptr) << (e ? e->message : "");
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(img);
  cairo_set_source_rgb(cr, 0.1, 0.2, 0.3);
  cairo_paint(cr);
  RsvgRectangle vp{0, 0, double(w), double(h)};
  if (handle) {
    EXPECT_TRUE(rsvg_handle_render_document(handle, cr, &vp, nullptr));
    g_object_unref(handle);
  }
  cairo_destroy(cr);
  cairo_surface_flush(img);
  return img;
}

TEST(RenderOpacity, RewrittenShapesDrawTheSame) {
  // Faint stars over each other and over a sky, a faint stroke, and the
  // kinds the rewrite must leave alone, at the scale of a full HD window.
  const std::string svg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 60 40">
  <rect width="60" height="40" fill="#2b1f4f"/>
  <circle cx="20" cy="20" r="9" fill="#e8e4ff" opacity="0.3"/>
  <circle cx="26" cy="20" r="9" fill="#efe3ff" opacity="0.61"/>
  <ellipse cx="40" cy="12" rx="9" ry="4" fill="#fff" opacity="0.9"/>
  <path d="M2 38 C20 20 40 40 58 5" fill="none" stroke="#9fe" stroke-width="3" opacity="0.45"/>
  <circle cx="45" cy="30" r="6" fill="#f80" stroke="#000" stroke-width="3" opacity="0.5"/>
  <g opacity="0.5"><rect x="5" y="5" width="10" height="10" fill="#0f0"/><rect x="9" y="9" width="10" height="10" fill="#0f0"/></g>
</svg>)svg";
  const std::string flat = render::flattenOpacity(svg);
  ASSERT_NE(flat, svg);
  const int w = 144, h = 96;
  cairo_surface_t* a = rasterise(svg, w, h);
  cairo_surface_t* b = rasterise(flat, w, h);
  const unsigned char* pa = cairo_image_surface_get_data(a);
  const unsigned char* pb = cairo_image_surface_get_data(b);
  int stride = cairo_image_surface_get_stride(a), worst = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 4; ++x) worst = std::max(worst, std::abs(pa[y * stride + x] - pb[y * stride + x]));
  EXPECT_LE(worst, 3) << "an opacity on the paint rounds a little differently from a group, no more";
  cairo_surface_destroy(a);
  cairo_surface_destroy(b);
}

// --- kept pictures against their vectors ---------------------------------------

const std::string kArt = std::string(MURKVALE_TESTS_DIR) + "/fixtures/render";

// Frames of one placement list drawn into a window-sized image that
// already holds something (so a copy that wrongly replaced it shows),
// letterboxed at `scale`.
struct Window {
  rt::Library lib;
  std::unique_ptr<rt::Player> player;
  render::Renderer renderer;
  int w, h;
  double scale, ox;

  Window(double s, int width, int height) : w(width), h(height), scale(s), ox((width - 550 * s) / 2) {
    lib.clip("_root", 1);
    for (const char* d : {"backdrop", "frame", "frames", "flash", "disc"}) lib.drawing(d, d);
  }
  void place(const std::string& sym, int depth, double x, double y, double alpha = 100) {
    rt::Placement p;
    p.depth = depth;
    p.name = sym + std::to_string(depth);
    p.symbol = sym;
    p.tf.x = x, p.tf.y = y, p.tf.alpha = alpha;
    lib.mutableFind("_root")->place(p);
  }
  rt::Ref at(const std::string& name) {
    start();
    return player->root().child(name);
  }
  void start() {
    if (player) return;
    player = std::make_unique<rt::Player>(lib, rt::PlayerOptions{});
    player->start();
    std::string err;
    ASSERT_TRUE(renderer.load(lib, kArt, err)) << err;
  }
  // As the renderer draws it, or as `paint` does in its place.
  std::vector<uint32_t> frame(const std::function<void(cairo_t*)>& paint = {}) {
    start();
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(img);
    // Stripes under everything: whatever shows through must be theirs.
    for (int x = 0; x < w; x += 8) {
      cairo_rectangle(cr, x, 0, 4, h);
    }
    cairo_set_source_rgb(cr, 0.9, 0.5, 0.1);
    cairo_fill(cr);
    cairo_translate(cr, ox, 0);
    cairo_scale(cr, scale, scale);
    cairo_rectangle(cr, 0, 0, 550, 450);
    cairo_clip(cr);
    if (paint)
      paint(cr);
    else
      renderer.draw(*player, cr, scale);
    cairo_destroy(cr);
    cairo_surface_flush(img);
    const unsigned char* d = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img);
    std::vector<uint32_t> out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.push_back(*reinterpret_cast<const uint32_t*>(d + y * stride + x * 4) & 0xffffff);
    cairo_surface_destroy(img);
    return out;
  }
};

int worstChannel(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int sh : {0, 8, 16}) worst = std::max(worst, std::abs(int((a[i] >> sh) & 255) - int((b[i] >> sh) & 255)));
  return worst;
}

TEST(RenderKept, ShortcutsDrawWhatTheVectorsDraw) {
  struct Case {
    const char* what;
    double scale;
    const char* drawing;
    double x, y, alpha;
    // Kept and drawn agree but for rounding: both stand on the grid.
    int tolerance;
  };
  const Case cases[] = {
      {"opaque picture on whole pixels", 1, "backdrop", 100, 100, 100, 2},
      {"opaque picture on the quarter grid, soft rim", 1, "backdrop", 120.25, 80.5, 100, 2},
      {"opaque picture off the grid, soft rim", 1, "backdrop", 120.3, 80.6, 100, 2},
      {"opaque picture under alpha", 1, "backdrop", 120.25, 80.5, 50, 2},
      {"opaque picture in a full HD window", 2.4, "backdrop", 40, 30, 100, 2},
      {"one colour over the stage", 1, "flash", 0.25, 0.5, 100, 2},
      {"one colour under alpha", 1, "flash", -3, 2.75, 30, 2},
      {"one colour under alpha, full HD", 2.4, "flash", 5, -5, 70, 2},
      {"one colour off the grid", 2.4, "flash", 3, 3, 45, 2},
      {"huge frame round the stage", 1, "frame", 0, 0, 100, 2},
      {"huge frame in a full HD window", 2.4, "frame", 0, 0, 100, 2},
      {"huge frame shaken", 2.4, "frame", 5, 5, 100, 2},
      {"huge frame under alpha", 2.4, "frame", -5, -5, 40, 2},
      {"huge frame shaken off the grid", 2.4, "frame", 3, 3, 100, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // What the vectors draw there, and 25 px on (whole pixels at 2.4x).
    auto drawn = [&](double dx) {
      Window win(c.scale, int(550 * c.scale) + 20, int(450 * c.scale));
      win.place("disc", 1, 200, 200);
      win.place(c.drawing, 2, c.x + dx, c.y, c.alpha);
      return win.frame();
    };
    auto here = drawn(0), there = drawn(25);
    Window win(c.scale, int(550 * c.scale) + 20, int(450 * c.scale));
    win.place("disc", 1, 200, 200);
    win.place(c.drawing, 2, c.x, c.y, c.alpha);
    EXPECT_LE(worstChannel(here, win.frame()), c.tolerance) << "first sight";
    win.frame();  // makes the pictures
    EXPECT_LE(worstChannel(here, win.frame()), c.tolerance) << "copied";
    // Moved: a picture cut to the clip is not the one for the new place.
    rt::Ref moved = win.at(std::string(c.drawing) + "2");
    moved.setX(c.x + 25);
    win.frame();
    win.frame();
    EXPECT_LE(worstChannel(there, win.frame()), c.tolerance) << "moved";
    moved.setX(c.x);
    EXPECT_LE(worstChannel(here, win.frame()), c.tolerance) << "back";
  }
}

// Drawn from its vectors, a drawing whose layer would be big on a 4K
// output is drawn in bands of rows: what they draw together is the picture
// made whole, without a seam or a row missed.
TEST(RenderKept, ADrawingBigOnTheOutputIsDrawnInBandsAsWhole) {
  const double scale = 4.8;
  struct Case {
    const char* what;
    const char* drawing;
    double x, y, alpha;
  } const cases[] = {
      {"a gradient sky with faint stars, under alpha", "backdrop", 30, 40, 50},
      {"one colour over the stage, under alpha", "flash", 0, 0, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto drawn = [&](bool exact) {
      Window win(scale, int(550 * scale) + 20, int(450 * scale));
      win.renderer.setExact(exact);
      win.place("disc", 1, 200, 200);
      win.place(c.drawing, 2, c.x, c.y, c.alpha);
      if (!exact) win.frame();  // makes the picture
      return win.frame();
    };
    EXPECT_LE(worstChannel(drawn(true), drawn(false)), 2);
  }
  // Each in bands: the sky's layer in two, the stage's in six.
  EXPECT_EQ(render::policy::layerBands(size_t(300 * scale) * size_t(200 * scale)), 2);
  EXPECT_EQ(render::policy::layerBands(size_t(550 * scale) * size_t(450 * scale)), 6);
}

// --- solids: upright rectangles of one colour, filled --------------------------

TEST(RenderSolid, FilesOfUprightRectanglesInPlainColoursAreKnown) {
  const rt::Rect box = rt::Rect::of(-20, 100, -20, 100);
  auto doc = [](const std::string& shape) {
    return R"s(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" viewBox="-20 -20 120 120">)s"
           "\n  <!-- a comment -->\n  " +
           shape + "\n</svg>\n";
  };
  struct Case {
    const char* what;
    std::string shape;
    size_t rings;  // of its last shape; 0: not a solid
    uint32_t colour = 0;
    double alpha = 1;
    bool evenOdd = false;
  };
  const Case cases[] = {
      {"a rect", R"s(<rect x="-10" y="5.5" width="20" height="30" fill="#8fa38a"/>)s", 1, 0x8fa38a},
      {"a rect at the origin, black as SVG fills it", R"s(<rect width="20" height="30"/>)s", 1, 0},
      {"three-digit colour, under an opacity", R"s(<rect width="20" height="30" fill="#fa0" fill-opacity="0.5"/>)s", 1,
       0xffaa00, 0.5},
      {"a frame, even-odd",
       R"s(<path fill="#000" fill-rule="evenodd" d="M-20,-20 H100 V100 H-20 Z M0,0 V50 H60 V0 Z"/>)s", 2, 0, 1, true},
      {"a frame with L and a closing corner", R"s(<path d="M0 0 L10 0 L10 10 L0 10 L0 0 Z"/>)s", 1},
      {"a stroke", R"s(<rect width="20" height="30" fill="#000" stroke="#fff"/>)s", 0},
      {"round corners", R"s(<rect width="20" height="30" rx="4"/>)s", 0},
      {"a transform", R"s(<rect width="20" height="30" transform="rotate(10)"/>)s", 0},
      {"no paint", R"s(<rect width="20" height="30" fill="none"/>)s", 0},
      {"a gradient", R"s(<rect width="20" height="30" fill="url(#g)"/>)s", 0},
      {"a unit", R"s(<rect width="20px" height="30"/>)s", 0},
      {"no width", R"s(<rect width="0" height="30"/>)s", 0},
      {"past the viewBox", R"s(<rect x="90" width="20" height="30"/>)s", 0},
      {"two shapes, the last on top",
       R"s(<rect width="20" height="30"/><rect x="30" width="20" height="30" fill="#fff"/>)s", 1, 0xffffff},
      {"a solid shape and another", R"s(<rect width="20" height="30"/><circle r="10"/>)s", 0},
      {"a group", R"s(<g><rect width="20" height="30"/></g>)s", 0},
      {"a circle", R"s(<circle r="10"/>)s", 0},
      {"a slanted edge", R"s(<path d="M0 0 L10 2 L10 10 L0 10 Z"/>)s", 0},
      {"relative commands", R"s(<path d="m0 0 h10 v10 h-10 z"/>)s", 0},
      {"a path left open", R"s(<path d="M0 0 H10 V10 H0"/>)s", 0},
      {"a rectangle folded back", R"s(<path d="M0 0 H10 H0 V10 Z"/>)s", 0},
      {"an L-shape", R"s(<path d="M0 0 H10 V5 H5 V10 H0 Z"/>)s", 0},
      {"an attribute twice", R"s(<rect width="20" width="30" height="30"/>)s", 0},
      {"a number that is not", R"s(<rect width="inf" height="30"/>)s", 0},
      {"a number in hex", R"s(<rect width="0x10" height="30"/>)s", 0},
      {"a comment left open", R"s(<!-- <rect width="20" height="30"/>)s", 0},
      {"too long a file to be one", "<!--" + std::string(20000, 'x') + R"s(--><rect width="20" height="30"/>)s", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    render::Solid s;
    EXPECT_EQ(render::solidOf(doc(c.shape), box, s), c.rings > 0);
    ASSERT_EQ(s.is(), c.rings > 0);
    if (!c.rings) continue;
    const render::Solid::Fill& f = s.fills.back();
    ASSERT_EQ(f.rings.size(), c.rings);
    EXPECT_EQ(f.colour, c.colour);
    EXPECT_EQ(f.alpha, c.alpha);
    EXPECT_EQ(f.evenOdd, c.evenOdd);
  }
  // The frame: the outer ring turns the other way from the hole.
  render::Solid frame;
  ASSERT_TRUE(render::solidOf(doc(cases[3].shape), box, frame));
  ASSERT_EQ(frame.fills.size(), 1u);
  const auto& rings = frame.fills[0].rings;
  EXPECT_TRUE(rings[0].clockwise);
  EXPECT_FALSE(rings[1].clockwise);
  EXPECT_EQ(rings[1].r.xmax, 60);
  EXPECT_EQ(rings[1].r.ymax, 50);
  render::Solid none;
  EXPECT_FALSE(render::solidOf("<svg viewBox=\"0 0 10 10\" style=\"x\"><rect width=\"5\" height=\"5\"/></svg>",
                               rt::Rect::of(0, 10, 0, 10), none))
      << "styled";
  EXPECT_FALSE(render::solidOf("<svg viewBox=\"0 0 10 10\">x<rect width=\"5\" height=\"5\"/></svg>",
                               rt::Rect::of(0, 10, 0, 10), none))
      << "text";
}

// Filled, a solid looks as its vectors do, and keeps no picture.
TEST(RenderSolid, FilledAsTheVectorsDrawThem) {
  struct Case {
    const char* what;
    const char* drawing;
    double scale, x, y, xscale, rotation, alpha;
    int quality;
    int32_t tint;
  };
  const Case cases[] = {
      {"one colour over the stage, off the pixel grid", "flash", 1, 0.3, 0.6, 100, 0, 100, -1, -1},
      {"under alpha in a full HD window", "flash", 2.4, 3.3, -2.7, 100, 0, 45, -1, -1},
      {"turned and shrunk", "flash", 1, 200, 100, 40, 30, 100, -1, -1},
      {"crisp", "flash", 2.4, 0.3, 0.6, 100, 0, 100, 0, -1},
      {"tinted", "flash", 1, 0.3, 0.6, 100, 0, 70, -1, 0x3366cc},
      {"the frame round the stage", "frame", 1, 0, 0, 100, 0, 100, -1, -1},
      {"the frame shaken in a full HD window", "frame", 2.4, 3.3, 2.7, 100, 0, 100, -1, -1},
      {"the frame mirrored under alpha", "frame", 2.4, 545, 0, -100, 0, 40, -1, -1},
      {"the frame crisp", "frame", 2.4, 3.3, 2.7, 100, 0, 100, 0, -1},
      {"two shapes over each other", "frames", 2.4, 3.3, 2.7, 100, 0, 100, -1, -1},
      {"two shapes over each other under alpha", "frames", 2.4, 3.3, 2.7, 100, 0, 40, -1, -1},
      {"two shapes tinted under alpha", "frames", 1, 0.3, 0.6, 100, 0, 60, -1, 0x3366cc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Window win(c.scale, int(550 * c.scale) + 20, int(450 * c.scale));
    win.place("disc", 1, 200, 200);
    win.place(c.drawing, 2, c.x, c.y, c.alpha);
    win.renderer.setStyle({.quality = c.quality});
    rt::Ref ref = win.at(std::string(c.drawing) + "2");
    ref.set("_xscale", c.xscale);
    ref.set("_yscale", std::abs(c.xscale));
    ref.set("_rotation", c.rotation);
    if (c.tint >= 0) ref.setRGB(uint32_t(c.tint));
    const auto filled = win.frame();
    win.frame();
    // The vectors: the disc alone, then the file drawn by librsvg over it.
    Window under(c.scale, win.w, win.h);
    under.place("disc", 1, 200, 200);
    under.renderer.setStyle({.quality = c.quality});
    under.frame();
    EXPECT_LE(win.renderer.picturesKept(), under.renderer.picturesKept()) << "the disc's at most";
    const std::string path = kArt + "/" + c.drawing + ".svg";
    render::Art art;
    std::string err;
    ASSERT_TRUE(art.load(path, err)) << err;
    ASSERT_TRUE(art.solid.is());
    RsvgHandle* svg = rsvg_handle_new_from_file(path.c_str(), nullptr);
    ASSERT_NE(svg, nullptr);
    static const char kCrisp[] = "* { shape-rendering: crispEdges; }";
    if (c.quality == 0) {
      ASSERT_TRUE(rsvg_handle_set_stylesheet(svg, reinterpret_cast<const guint8*>(kCrisp), sizeof kCrisp - 1, nullptr));
    }
    const auto drawn = under.frame([&](cairo_t* cr) {
      under.renderer.draw(*under.player, cr, c.scale);
      const rt::Matrix m = rt::Matrix::fromTransform(c.x, c.y, c.xscale, std::abs(c.xscale), c.rotation);
      cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
      cairo_transform(cr, &cm);
      cairo_push_group(cr);
      RsvgRectangle vp{art.box.xmin, art.box.ymin, art.box.width(), art.box.height()};
      EXPECT_TRUE(rsvg_handle_render_document(svg, cr, &vp, nullptr));
      cairo_pattern_t* drawing = cairo_pop_group(cr);
      if (c.tint >= 0) {
        cairo_set_source_rgba(cr, ((c.tint >> 16) & 255) / 255.0, ((c.tint >> 8) & 255) / 255.0, (c.tint & 255) / 255.0,
                              c.alpha / 100);
        cairo_mask(cr, drawing);
      } else {
        cairo_set_source(cr, drawing);
        cairo_paint_with_alpha(cr, c.alpha / 100);
      }
      cairo_pattern_destroy(drawing);
    });
    g_object_unref(svg);
    EXPECT_LE(worstChannel(filled, drawn), 1);
  }
}

// A screen pictured in the spare time before it is entered is entered with
// copies only, and looks as it does entered cold.
TEST(RenderAhead, APreparedScreenIsEnteredWithCopiesOnly) {
  struct Case {
    const char* what;
    double scale, rotation, x;
  };
  const Case cases[] = {
      {"upright, on the quarter grid", 1, 0, 120.25},
      {"turned", 1, 30, 120},
      {"upright in a full HD window", 2.4, 0, 40.5},
      {"turned in a full HD window", 2.4, 45, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The square stays from frame 1; frame 2 brings the backdrop and a clip
    // holding the disc at twice its size.
    auto make = [&] {
      auto win = std::make_unique<Window>(c.scale, int(550 * c.scale) + 20, int(450 * c.scale));
      rt::Symbol& root = *win->lib.mutableFind("_root");
      root.frames = 2;
      root.stopEveryFrame();
      win->lib.drawing("square", "square");
      win->lib.clip("holder", 1).place(rt::Placement{.symbol = "disc", .tf = {.x = 10}});
      root.place(rt::Placement{.depth = 1, .symbol = "square", .first = 1, .last = 2, .tf = {.x = 300, .y = 300}});
      root.place(rt::Placement{
          .depth = 2, .symbol = "backdrop", .first = 2, .last = 2, .tf = {.x = c.x, .y = 60, .rotation = c.rotation}});
      root.place(rt::Placement{.depth = 3, .symbol = "holder", .first = 2, .last = 2, .tf = {.x = 50, .xscale = 200}});
      return win;
    };
    auto cold = make();
    cold->frame();
    cold->player->root().gotoAndStop(2);
    const auto expected = cold->frame();

    auto warm = make();
    warm->frame();
    const size_t before = warm->renderer.picturesKept();
    EXPECT_TRUE(warm->renderer.prepare(*warm->player, 0)) << "one picture a call when there is no time";
    EXPECT_EQ(warm->renderer.picturesKept(), before + 1);
    EXPECT_FALSE(warm->renderer.prepare(*warm->player, 0)) << "the last one";
    const size_t prepared = warm->renderer.picturesKept();
    EXPECT_EQ(prepared, before + 2);
    // Kept while the current screen lasts, past the usual idle limit: two
    // forgotten together would be made again, one a call, the first call
    // saying one is left.
    for (int i = 0; i < 130; ++i) {
      warm->frame();
      EXPECT_FALSE(warm->renderer.prepare(*warm->player, 0)) << "frame " << i;
    }
    EXPECT_EQ(warm->renderer.picturesKept(), prepared);
    warm->player->root().gotoAndStop(2);
    EXPECT_EQ(worstChannel(warm->frame(), expected), 0);
    EXPECT_EQ(warm->renderer.picturesKept(), prepared) << "entered with copies only";
  }
}

// What an opaque picture over the whole stage hides (the intro's sky under
// its black cover) is neither painted nor pictured; it is pictured in the
// spare time after, so that the cover lifting is copies only.
TEST(RenderAhead, WhatAnOpaqueCoverHidesIsPicturedInSpareTime) {
  auto make = [](bool backdrop, double coverAlpha) {
    auto win = std::make_unique<Window>(1, 570, 450);
    if (backdrop) win->place("backdrop", 1, 100, 80);
    // In a clip of its own, as a cover is: the clip holding it is painted.
    win->lib.clip("cover", 1).place(rt::Placement{.symbol = "flash"});
    win->place("cover", 2, 0, 0, coverAlpha);
    return win;
  };
  auto bare = make(false, 100);
  const auto coverOnly = bare->frame();
  auto win = make(true, 100);
  EXPECT_EQ(worstChannel(win->frame(), coverOnly), 0);
  EXPECT_EQ(win->renderer.picturesKept(), bare->renderer.picturesKept()) << "the backdrop is not pictured";
  win->renderer.prepare(*win->player, 100);
  const size_t prepared = win->renderer.picturesKept();
  EXPECT_EQ(prepared, bare->renderer.picturesKept() + 1) << "but it is in the spare time";
  win->at("cover2").setAlpha(50);
  const auto lifted = win->frame();
  EXPECT_EQ(win->renderer.picturesKept(), prepared) << "copies only";
  auto cold = make(true, 50);
  EXPECT_EQ(worstChannel(lifted, cold->frame()), 0);
  EXPECT_GT(worstChannel(lifted, coverOnly), 0) << "the backdrop shows";
}

// Places at (200, 150) a disc on a clip of `frames` frames, tweened from
// its own size to `scale` per cent by frame `until`.
void placeGrower(Window& win, int frames, int until, double scale) {
  win.lib.clip("grower", frames)
      .place(rt::Placement{.symbol = "disc",
                           .last = frames,
                           .keys = {{1, {.xscale = 100, .yscale = 100}}, {until, {.xscale = scale, .yscale = scale}}}});
  win.place("grower", 1, 200, 150);
}

// A drawing tweened to grow (the portal's glow) has the picture of each
// size step it reaches made in the spare time before.
TEST(RenderAhead, AGrowingTweenIsPicturedAhead) {
  Window win(1, 570, 450);
  placeGrower(win, 20, 20, 400);
  win.frame();
  size_t made = 0;
  for (int i = 0; i < 18; ++i) {
    win.renderer.prepare(*win.player, 100);
    const size_t before = win.renderer.picturesKept();
    win.player->step();
    win.frame();
    made += win.renderer.picturesKept() - before;
  }
  EXPECT_EQ(made, 0u);
}

// With spare time given, a drawing tweened to grow and then rest has the
// picture of each frame's exact size made ahead, the first it rests at too:
// each frame makes nothing and looks as a cold renderer draws it.
TEST(RenderAhead, ATweenComingToRestIsCopiedAtEachExactSize) {
  auto make = [] {
    auto win = std::make_unique<Window>(2.4, 1340, 1080);
    placeGrower(*win, 20, 6, 150);
    return win;
  };
  auto win = make();
  win->frame();
  for (int i = 1; i <= 7; ++i) {  // to frame 8, the second it rests on
    SCOPED_TRACE(i);
    win->renderer.prepare(*win->player, 100);
    win->player->step();
    const size_t before = win->renderer.picturesKept();
    const auto drawn = win->frame();
    EXPECT_EQ(win->renderer.picturesKept(), before) << "made ahead";
    auto cold = make();
    cold->start();
    for (int k = 0; k < i; ++k) cold->player->step();
    EXPECT_EQ(worstChannel(drawn, cold->frame()), 0);
  }
}

// The pictures of a zoom's passing sizes, made ahead and copied once, go
// a few frames after: only the size it rests at is kept.
TEST(RenderAhead, APassingSizeIsForgottenSoonAfter) {
  Window win(2.4, 1340, 1080);
  placeGrower(win, 30, 8, 170);
  win.frame();
  const size_t atStart = win.renderer.picturesKept();
  for (int i = 0; i < 20; ++i) {
    win.renderer.prepare(*win.player, 100);
    win.player->step();
    win.frame();
  }
  EXPECT_LE(win.renderer.picturesKept(), atStart + 1) << "the first size and the last kept, not the seven between";
}

// A drawing shrinking a little every frame (the portal's glow) or turning
// (a carrier's spin) meets a new size or angle every frame: it is drawn
// from its vectors, exactly as a renderer seeing it for the first time
// draws it, and fills the cache with nothing.
TEST(RenderKept, ADrawingResizingOrTurningIsItsVectorsEveryFrame) {
  struct Case {
    const char* what;
    double scale;
    bool turns;
  };
  for (const Case& c : {Case{"shrinking", 1, false}, Case{"turning", 1, true}, Case{"turning at full HD", 2.4, true}}) {
    SCOPED_TRACE(c.what);
    const int w = int(550 * c.scale) + 20, h = int(450 * c.scale);
    Window win(c.scale, w, h);
    win.place("disc", 1, 200.5, 150.3);
    rt::Ref disc = win.at("disc1");
    auto pose = [&](rt::Ref r, int i) {
      r.set("_xscale", c.turns ? 180 : 200 - 2 * i);
      r.set("_yscale", c.turns ? 150 : 200 - 2 * i);
      r.set("_rotation", c.turns ? 3 * i : 0);
    };
    pose(disc, 0);
    win.frame();
    const size_t kept = win.renderer.picturesKept();
    for (int i = 1; i < 20; ++i) {
      pose(disc, i);
      const auto drawn = win.frame();
      Window cold(c.scale, w, h);
      cold.place("disc", 1, 200.5, 150.3);
      pose(cold.at("disc1"), i);
      ASSERT_EQ(worstChannel(drawn, cold.frame()), 0) << "frame " << i;
    }
    EXPECT_EQ(win.renderer.picturesKept(), kept) << "no picture made for a size or angle met once";
  }
}

// With spare time given, a drawing spinning and moving, steadily or winding
// up as a carrier's blades do, is pictured there where it will be next, as
// well under a flash that hides the stage for a frame: from the frame its
// turn can be told on it is copied, and each frame looks as a cold
// renderer draws it.
TEST(RenderAhead, ASpinIsPicturedWhereItWillBeNext) {
  const double scale = 2.4;
  const int w = int(550 * scale) + 20, h = int(450 * scale);
  struct Case {
    const char* what;
    double (*angle)(int frame);
    int copiedFrom;  // two frames tell a speed, three a speed changing
    int flashAt;     // the frame a flash covers the stage on, or none
  };
  auto steady = [](int i) { return 3.0 * i; };
  auto windingUp = [](int i) { return 44.0 * i + i * (i - 1) / 2.0; };  // 44, 45, 46... a frame
  const Case cases[] = {
      {"steady", steady, 2, -1},
      {"winding up", windingUp, 3, -1},
      {"steady, under a flash", steady, 2, 4},
      {"winding up, under a flash", windingUp, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto pose = [&](Window& win, int i) {
      rt::Ref tile = win.at("tile1");
      tile.setX(120 + 1.3 * i);
      tile.setY(150 + 0.01 * i * i);
      tile.set("_rotation", c.angle(i));
      win.at("cover2").setVisible(i == c.flashAt);
    };
    auto make = [&] {
      auto win = std::make_unique<Window>(scale, w, h);
      win->lib.drawing("tile", "tile");
      win->lib.clip("cover", 1).place(rt::Placement{.symbol = "flash"});
      win->place("tile", 1, 0, 0);
      win->place("cover", 2, 0, 0);
      return win;
    };
    auto win = make();
    for (int i = 0; i < 9; ++i) {
      SCOPED_TRACE(i);
      pose(*win, i);
      const auto drawn = win->frame();
      // The first, upright, is pictured at once.
      EXPECT_EQ(win->renderer.vectorsDrawn(), i > 0 && i < c.copiedFrom ? 1u : 0u);
      win->renderer.prepare(*win->player, 100);
      auto cold = make();
      pose(*cold, i);
      EXPECT_EQ(worstChannel(drawn, cold->frame()), 0);
    }
  }
}

// A clip spinning and moving steadily that shows a new drawing (an
// explosion's next picture) has it pictured, in the spare time before,
// where the clip will be, and it goes on as the one before it: no frame
// after the second draws vectors, and each looks as a cold renderer draws
// it.
TEST(RenderAhead, ANewPictureOfASpinningClipComesWhereTheClipWillBe) {
  const double scale = 2.4;
  const int w = int(550 * scale) + 20, h = int(450 * scale);
  auto make = [&] {
    auto win = std::make_unique<Window>(scale, w, h);
    win->lib.drawing("tile", "tile");
    rt::Symbol& effect = win->lib.clip("effect", 6);
    effect.place(rt::Placement{.depth = 1, .symbol = "tile", .last = 3});
    effect.place(rt::Placement{.depth = 1, .symbol = "disc", .first = 4, .last = 6});
    win->place("effect", 1, 0, 0);
    return win;
  };
  auto pose = [](Window& win, int i) {
    rt::Ref effect = win.at("effect1");
    effect.setX(200 + 2 * i);
    effect.setY(150);
    effect.set("_rotation", 3 * i);
  };
  auto win = make();
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    pose(*win, i);
    const auto drawn = win->frame();
    // The first, upright, is pictured at once; the second, turned, has no
    // frame before to tell its turn from. The new drawing comes on the
    // fourth.
    EXPECT_EQ(win->renderer.vectorsDrawn(), i == 1 ? 1u : 0u);
    win->renderer.prepare(*win->player, 100);
    auto cold = make();
    cold->start();
    for (int k = 0; k < i; ++k) cold->player->step();
    pose(*cold, i);
    EXPECT_EQ(worstChannel(drawn, cold->frame()), 0);
    win->player->step();
  }
}

// A drawing held at an angle is drawn from its vectors until the angle has
// come back, then from a picture of its own made at that angle: the two
// look the same.
TEST(RenderKept, AHeldAngleGetsAPictureOfItsOwnThatLooksTheSame) {
  for (double scale : {1.0, 2.4}) {
    SCOPED_TRACE(scale);
    Window win(scale, int(550 * scale) + 20, int(450 * scale));
    win.lib.drawing("tile", "tile");  // around its registration point
    win.place("tile", 1, 200.3, 150.6);
    win.at("tile1").set("_rotation", 30);
    const size_t before = win.renderer.picturesKept();
    const auto vectors = win.frame();
    EXPECT_EQ(win.renderer.picturesKept(), before) << "its vectors";
    win.frame();
    win.frame();
    const auto kept = win.frame();
    EXPECT_EQ(win.renderer.picturesKept(), before + 1) << "and one at the angle";
    EXPECT_LE(worstChannel(vectors, kept), 1);
  }
}

// --- which pictures are kept -------------------------------------------------------

// A recording of a w x h rectangle from the origin: one colour, or two.
struct Recording {
  cairo_surface_t* rec;
  rt::Rect box;
  Recording(double w, double h, bool twoColours) : box(rt::Rect::of(0, w, 0, h)) {
    cairo_rectangle_t ext{0, 0, w, h};
    rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &ext);
    cairo_t* cr = cairo_create(rec);
    cairo_set_source_rgb(cr, 0.2, 0.6, 0.3);
    cairo_rectangle(cr, 0, 0, w, h);  // soft on a side not on whole pixels
    cairo_fill(cr);
    if (twoColours) {
      cairo_set_source_rgb(cr, 0.9, 0.1, 0.1);
      cairo_rectangle(cr, 0, 0, w / 2, h);
      cairo_fill(cr);
    }
    cairo_destroy(cr);
  }
  ~Recording() { cairo_surface_destroy(rec); }
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;
};

// The guess itself: from the third frame on, the picture at where the
// drawing is comes from the spare time before.
TEST(RenderKept, WhatMovesSteadilyFindsItsPictureMadeAhead) {
  const rt::Rect stage = rt::Rect::of(0, 550, 0, 450);
  Recording r(40, 30, true);
  render::Bitmaps b;
  auto at = [](int i) { return rt::Matrix::fromTransform(120 + 1.3 * i, 150 + 0.01 * i * i, 120, 120, 3 * i); };
  auto onGrid = [](rt::Matrix m) {
    namespace policy = render::policy;
    return rt::Matrix{policy::onLinearGrid(m.a), policy::onLinearGrid(m.b), policy::onLinearGrid(m.c),
                      policy::onLinearGrid(m.d), policy::onGrid(m.tx, 4),   policy::onGrid(m.ty, 4)};
  };
  const std::vector<const void*> told;
  for (uint64_t i = 0; i < 8; ++i) {
    b.giveSpareTime(i);
    b.sweep(i);
    const bool made = b.get(r.rec, r.box, onGrid(at(int(i))), stage, i, render::Bitmaps::Make::Never).img != nullptr;
    EXPECT_EQ(made, i >= 2) << "frame " << i;
    b.drawn(r.rec, r.box, at(int(i)), i);
    b.makeNext(i, stage, told, [] { return true; });
  }
  // Told ahead where it goes instead, it is not guessed.
  render::Bitmaps toldAhead;
  const std::vector<const void*> itself{r.rec};
  for (uint64_t i = 0; i < 4; ++i) {
    toldAhead.drawn(r.rec, r.box, at(int(i)), i);
    toldAhead.makeNext(i, stage, itself, [] { return true; });
  }
  EXPECT_EQ(toldAhead.count(), 0u);
}

// A drawing told to come where another moving one is drawn now (a wreck
// taking its spinning carrier's place) is pictured where that one would be
// next, and its own guesses go on along that path until it has one of its
// own: copied from its first frame on.
TEST(RenderAhead, WhatComesInAMovingDrawingsPlaceGoesOnAsItMoves) {
  const rt::Rect stage = rt::Rect::of(0, 550, 0, 450);
  Recording carrier(40, 30, true), wreck(36, 36, false);
  auto at = [](int i) { return rt::Matrix::fromTransform(120 + 1.3 * i, 150 + 0.01 * i * i, 120, 120, 3 * i); };
  auto onGrid = [](rt::Matrix m) {
    namespace policy = render::policy;
    return rt::Matrix{policy::onLinearGrid(m.a), policy::onLinearGrid(m.b), policy::onLinearGrid(m.c),
                      policy::onLinearGrid(m.d), policy::onGrid(m.tx, 4),   policy::onGrid(m.ty, 4)};
  };
  struct Case {
    const char* what;
    bool moving;  // the carrier moves, or holds still at frame 0's place
  };
  for (const Case& c : {Case{"moving", true}, Case{"held still", false}}) {
    SCOPED_TRACE(c.what);
    auto place = [&](int i) { return c.moving ? at(i) : at(0); };
    render::Bitmaps b;
    const std::vector<const void*> told;
    auto kept = [&](const Recording& r, int i) {
      return b.get(r.rec, r.box, onGrid(place(i)), stage, uint64_t(i), render::Bitmaps::Make::Never).img != nullptr;
    };
    // The carrier for four frames, the wreck told at its place in the last.
    for (int i = 0; i < 4; ++i) {
      b.giveSpareTime(uint64_t(i));
      b.sweep(uint64_t(i));
      b.drawn(carrier.rec, carrier.box, place(i), uint64_t(i));
      b.makeNext(uint64_t(i), stage, told, [] { return true; });
    }
    b.makeFollowing(wreck.rec, wreck.box, place(3), 3, stage, [] { return true; });
    // Then the wreck alone, where the carrier would have been.
    for (int i = 4; i < 8; ++i) {
      b.giveSpareTime(uint64_t(i));
      b.sweep(uint64_t(i));
      EXPECT_EQ(kept(wreck, i), c.moving) << "frame " << i << ": nothing to guess for one held still";
      b.drawn(wreck.rec, wreck.box, place(i), uint64_t(i));
      b.makeNext(uint64_t(i), stage, told, [] { return true; });
    }
  }
}

TEST(RenderKept, PicturesAreMadeForWhatHoldsStill) {
  const rt::Rect stage = rt::Rect::of(0, 550, 0, 450);
  const rt::Matrix upright{1, 0, 0, 1, 10, 20};
  const rt::Matrix turned = rt::Matrix::fromTransform(10, 20, 100, 100, 30);
  struct Case {
    const char* what;
    rt::Matrix m;
    std::vector<uint64_t> frames;  // the frames it is drawn on
    std::vector<bool> kept;        // whether a picture comes back each time
    render::Bitmaps::Make make = render::Bitmaps::Make::Again;
  };
  const Case cases[] = {
      {"still", upright, {1, 2, 3}, {false, true, true}},
      {"still, seen again later", upright, {1, 40}, {false, true}},
      {"known to hold still", upright, {1, 2}, {true, true}, render::Bitmaps::Make::First},
      {"growing: only a kept one", upright, {1, 2, 3}, {false, false, false}, render::Bitmaps::Make::Never},
      // An angle must still come back: one turning would fill the cache.
      {"known to hold still, turned too", turned, {1, 2, 3}, {true, true, true}, render::Bitmaps::Make::First},
      {"held at an angle", turned, {1, 2, 3, 4}, {false, false, true, true}},
      // A short loop of angles (the portal's swirl) comes back to each.
      {"an angle met again each loop", turned, {1, 34, 67, 100}, {false, false, true, true}},
      // Two alike turning at one speed a few frames apart meet each angle
      // twice, and never again.
      {"two alike a few frames apart", turned, {1, 6}, {false, false}},
      // One met again only after a slow full turn would make a picture to
      // use once.
      {"an angle met again after a long while", turned, {1, 100, 200}, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recording r(40, 30, true);
    render::Bitmaps b;
    for (size_t i = 0; i < c.frames.size(); ++i)
      EXPECT_EQ(b.get(r.rec, r.box, c.m, stage, c.frames[i], c.make).img != nullptr, c.kept[i])
          << "frame " << c.frames[i];
  }
}

// In the window: pictured at rest and then turned, it is drawn as a cold
// renderer draws it at that angle, and nothing is made for the angle.
TEST(RenderKept, ADrawingTurnedAfterItsFirstPictureIsDrawnAsItsVectors) {
  auto make = [](double rotation) {
    auto win = std::make_unique<Window>(1, 570, 450);
    win->lib.drawing("tile", "tile");  // around its registration point
    win->place("tile", 1, 200.25, 150.5);
    rt::Ref sq = win->at("tile1");
    sq.set("_xscale", 180);
    sq.set("_yscale", 180);
    sq.set("_rotation", rotation);
    return win;
  };
  auto cold = make(2);
  const auto expected = cold->frame();
  auto win = make(0);
  win->frame();
  const size_t kept = win->renderer.picturesKept();
  win->at("tile1").set("_rotation", 2);
  EXPECT_EQ(worstChannel(win->frame(), expected), 0);
  EXPECT_EQ(win->renderer.picturesKept(), kept);
}

TEST(RenderKept, GrowingIsToldFromHeldAtSeveralSizes) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> sizes;  // per frame, the sizes it is drawn at
    std::vector<bool> last;                  // resizing, for the last size of each frame
  };
  const Case cases[] = {
      {"held", {{1}, {1}, {1}}, {false, false, false}},
      {"growing", {{1}, {1.1}, {1.2}}, {false, true, true}},
      {"two held at two sizes", {{1, 2}, {1, 2}, {1, 2}}, {false, false, false}},
      {"back after a frame away", {{1}, {}, {2}}, {false, false, false}},
      {"grown, then held", {{1}, {2}, {2}}, {false, true, false}},
  };
  int rec = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    render::Bitmaps b;
    for (size_t f = 0; f < c.sizes.size(); ++f) {
      bool last = false;
      for (double s : c.sizes[f]) last = b.resizing(&rec, rt::Matrix{s, 0, 0, s, 0, 0}, f + 1);
      if (!c.sizes[f].empty()) {
        EXPECT_EQ(last, c.last[f]) << "frame " << f + 1;
      }
    }
  }
}

// A picture is copied only at the phase it was made at, shifted by whole
// pixels: a drawing of a shape kept met at another phase gets a picture of
// its own there (a backdrop too, however big), never the other one lent.
TEST(RenderKept, APictureIsCopiedOnlyAtItsOwnPhase) {
  const rt::Rect stage = rt::Rect::of(0, 550, 0, 450);
  const rt::Matrix at{1, 0, 0, 1, 10, 20};
  struct Case {
    const char* what;
    double scale;  // the output's, in stage sizes
    int w, h;
    double dx, dy;
    bool samePicture;
  };
  // From twice the stage's size on, drawings stand on whole pixels.
  const Case cases[] = {
      {"whole pixels on", 1, 40, 30, 3, -2, true},
      {"a quarter right", 1, 40, 30, 0.25, 0, false},
      {"three quarters down", 1, 40, 30, 0, 0.75, false},
      {"a quarter up and a whole pixel left", 1, 40, 30, -1.25, -0.25, false},
      {"a backdrop half a pixel on", 1, 500, 420, 0.5, 0, false},
      {"a quarter right, at 1.9 times", 1.9, 40, 30, 0.25, 0, false},
      {"a quarter right, at twice", 2, 40, 30, 0.25, 0, true},
      {"a quarter up and a whole pixel left, at 4.8 times", 4.8, 40, 30, -1.25, -0.25, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recording r(c.w, c.h, true);
    render::Bitmaps b;
    b.setStage(550 * c.scale, 450 * c.scale);
    const render::Picture kept = b.get(r.rec, r.box, at, stage, 1, render::Bitmaps::Make::First);
    ASSERT_NE(kept.img, nullptr);
    const rt::Matrix moved{1, 0, 0, 1, 10 + c.dx, 20 + c.dy};
    const render::Picture first = b.get(r.rec, r.box, moved, stage, 2);
    if (c.samePicture) {
      EXPECT_EQ(first.img, kept.img);
      EXPECT_EQ(first.x - kept.x, int(c.dx));
      EXPECT_EQ(first.y - kept.y, int(c.dy));
      continue;
    }
    ASSERT_NE(first.img, nullptr);
    EXPECT_NE(first.img, kept.img) << "its own, not lent";
    EXPECT_EQ(b.get(r.rec, r.box, moved, stage, 3).img, first.img);
  }
  // Nor is a turned picture lent at another phase.
  Recording r(40, 30, true);
  render::Bitmaps b;
  const rt::Matrix turned = rt::Matrix::fromTransform(10, 20, 100, 100, 30);
  for (uint64_t f : {3, 4}) b.get(r.rec, r.box, turned, stage, f);
  const cairo_surface_t* keptTurned = b.get(r.rec, r.box, turned, stage, 5).img;
  ASSERT_NE(keptTurned, nullptr);
  const rt::Matrix turnedMoved = rt::Matrix::fromTransform(10.5, 20, 100, 100, 30);
  const cairo_surface_t* own = b.get(r.rec, r.box, turnedMoved, stage, 6).img;
  EXPECT_NE(own, keptTurned);
}

// With spare time given, what a frame can do without waits for it, drawn
// from its vectors meanwhile: a phase met again, a turned angle that came
// back, a new size held. Each is made by makeWanted, while it can afford
// to, and is then kept. Spare time not given for a second, all is made in
// the frame again.
TEST(RenderKept, WhatAFrameCanDoWithoutIsMadeInSpareTime) {
  using Make = render::Bitmaps::Make;
  const rt::Rect stage = rt::Rect::of(0, 550, 0, 450);
  const rt::Matrix at{1, 0, 0, 1, 10, 20}, moved{1, 0, 0, 1, 10.5, 20};
  const rt::Matrix turned = rt::Matrix::fromTransform(10, 20, 100, 100, 30);
  struct Case {
    const char* what;
    rt::Matrix m;
    std::vector<uint64_t> before;  // frames it is drawn on before the one that waits
  };
  const Case cases[] = {
      {"a phase met again", moved, {2}},
      {"an angle come back", turned, {2, 3}},
      {"held at a new size", rt::Matrix{2, 0, 0, 2, 10, 20}, {}},
  };
  auto afford = [](int& calls, bool yes) { return [&calls, yes] { return ++calls, yes; }; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recording r(40, 30, true);
    render::Bitmaps b;
    b.giveSpareTime(1);
    const render::Picture kept = b.get(r.rec, r.box, at, stage, 1, Make::First);
    ASSERT_NE(kept.img, nullptr);
    const rt::Matrix& m = c.m;
    // Each frame begins with a sweep, as a frame drawn does.
    for (uint64_t f : c.before) {
      b.sweep(f);
      b.get(r.rec, r.box, m, stage, f, Make::Spare);
    }
    const uint64_t waits = c.before.empty() ? 2 : c.before.back() + 1;
    const size_t count = b.count();
    b.sweep(waits);
    EXPECT_EQ(b.get(r.rec, r.box, m, stage, waits, Make::Spare).img, nullptr);
    EXPECT_EQ(b.count(), count) << "nothing made in the frame";
    int calls = 0;
    b.makeWanted(waits, afford(calls, false));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(b.count(), count) << "no time, nothing made";
    b.sweep(waits + 1);
    b.get(r.rec, r.box, m, stage, waits + 1, Make::Spare);
    b.makeWanted(waits + 1, afford(calls, true));
    b.sweep(waits + 2);
    const render::Picture own = b.get(r.rec, r.box, m, stage, waits + 2, Make::Spare);
    ASSERT_NE(own.img, nullptr);
    EXPECT_NE(own.img, kept.img);
    b.makeWanted(waits + 2, afford(calls, true));
    EXPECT_EQ(calls, 2) << "only what is missing is made";
  }
  // No spare time for a second: made at once, as without.
  Recording r(40, 30, true);
  render::Bitmaps b;
  b.giveSpareTime(1);
  EXPECT_EQ(b.get(r.rec, r.box, at, stage, 2, Make::Spare).img, nullptr);
  EXPECT_NE(b.get(r.rec, r.box, moved, stage, 40, Make::Spare).img, nullptr);
}

// A picture as big as a glow over the stage is kept unused for longer than
// another, but only while the screen it was last used on lasts.
TEST(RenderKept, ABigPictureOutlivesOthersOnlyOnItsOwnScreen) {
  using Make = render::Bitmaps::Make;
  struct Case {
    const char* what;
    double w, h;
    uint64_t screenSince;  // the frame the screen on at the sweep began
    bool kept;
  };
  const Case cases[] = {
      {"big, its screen still on", 500, 400, 0, true},
      {"big, on the screen that began as it was last used", 500, 400, 2, true},
      {"big, the screen it was used on left behind", 500, 400, 50, false},
      {"small, its screen still on", 100, 100, 0, false},
  };
  const rt::Matrix m{1, 0, 0, 1, 10, 10};
  const rt::Rect stage = rt::Rect::of(0, 550, 0, 450);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recording r(c.w, c.h, true);
    render::Bitmaps b;
    b.get(r.rec, r.box, m, stage, 1);
    ASSERT_NE(b.get(r.rec, r.box, m, stage, 2).img, nullptr);
    b.sweep(150, c.screenSince);  // 148 frames unused: long for a small one, not for a big one
    EXPECT_EQ(b.get(r.rec, r.box, m, stage, 151, Make::Never).img != nullptr, c.kept);
  }
}

// What the screen left behind used goes once the next screen's first frame
// is drawn, not three seconds into it; what that frame used stays.
TEST(RenderKept, WhatAScreenLeftBehindUsedGoesOnceTheNextIsDrawn) {
  using Make = render::Bitmaps::Make;
  const rt::Matrix m{1, 0, 0, 1, 10, 10};
  const rt::Rect stage = rt::Rect::of(0, 550, 0, 450);
  Recording left(100, 100, true), stays(100, 100, false);
  render::Bitmaps b;
  b.get(left.rec, left.box, m, stage, 1, Make::First);
  b.get(stays.rec, stays.box, m, stage, 1, Make::First);
  b.onScreen(5);
  ASSERT_NE(b.get(stays.rec, stays.box, m, stage, 5, Make::Never).img, nullptr);
  b.sweep(5);
  EXPECT_EQ(b.count(), 2u) << "the new screen's first frame is not drawn yet";
  b.sweep(6);
  EXPECT_EQ(b.count(), 1u);
  EXPECT_NE(b.get(stays.rec, stays.box, m, stage, 6, Make::Never).img, nullptr);
}

// Pictures of 200 x 200 in a budget of three and a half: three fit, a
// fourth takes the place of what the policy lets go, if anything.
TEST(RenderKept, BeyondTheBudgetWhatIsNotInUseGoesLeastLatelyUsedFirst) {
  using Make = render::Bitmaps::Make;
  constexpr size_t kPicture = 200 * 200 * 4;
  const rt::Matrix m{1, 0, 0, 1, 10, 10};
  const rt::Rect stage = rt::Rect::of(0, 550, 0, 450);
  Recording a(198, 198, true), b(198, 198, true), c(198, 198, true), d(198, 198, true), e(198, 198, true);
  struct Kept {
    render::Bitmaps bm{kPicture * 7 / 2};
    rt::Matrix m;
    rt::Rect stage;
    Kept(const rt::Matrix& mm, const rt::Rect& s) : m(mm), stage(s) {}
    bool make(Recording& r, uint64_t frame) { return bm.get(r.rec, r.box, m, stage, frame, Make::First).img; }
    bool ahead(Recording& r, uint64_t frame) {
      bool made = false;
      bm.onTrial([&] { made = bm.get(r.rec, r.box, m, stage, frame, Make::First).img; });
      return made;
    }
    bool has(Recording& r, uint64_t frame) { return bm.get(r.rec, r.box, m, stage, frame, Make::Never).img; }
  };
  Recording big(198, 208, true);
  struct Idle {
    const char* what;
    Recording *first, *second;  // made at frame 1, and at `secondAt`; a third at 2
    uint64_t secondAt;
    Recording *gone, *kept;
  } const idle[] = {
      {"idle ones go, the least lately used first", &a, &b, 2, &a, &b},
      {"of two last used together, the bigger goes", &a, &big, 1, &big, &a},
      {"of two last used together and as big, the older goes", &a, &b, 1, &a, &b},
  };
  for (const Idle& t : idle) {
    SCOPED_TRACE(t.what);
    Kept k(m, stage);
    k.make(*t.first, 1), k.make(*t.second, t.secondAt), k.make(c, 2);
    EXPECT_TRUE(k.make(d, 100));
    EXPECT_EQ(k.bm.count(), 3u);
    EXPECT_FALSE(k.has(*t.gone, 101));
    EXPECT_TRUE(k.has(*t.kept, 101) && k.has(c, 101) && k.has(d, 101));
  }
  {
    SCOPED_TRACE("what was used within a second stays, beyond the budget, until it is idle");
    Kept k(m, stage);
    k.make(a, 80), k.make(b, 81), k.make(c, 82);
    EXPECT_TRUE(k.make(d, 100));
    EXPECT_EQ(k.bm.count(), 4u);
    k.bm.sweep(110);
    EXPECT_EQ(k.bm.count(), 4u) << "all used within the second";
    k.bm.sweep(111);
    EXPECT_EQ(k.bm.count(), 3u) << "a idle a second";
    EXPECT_FALSE(k.has(a, 112));
  }
  {
    SCOPED_TRACE("made ahead, it takes the place of an idle one, never of one in use");
    Kept k(m, stage);
    k.make(a, 1), k.make(b, 80), k.make(c, 81);
    EXPECT_TRUE(k.ahead(d, 100));
    EXPECT_FALSE(k.has(a, 101));
    EXPECT_FALSE(k.ahead(e, 101)) << "nothing idle left: not made";
    EXPECT_EQ(k.bm.count(), 3u);
  }
  {
    SCOPED_TRACE("one made ahead and not yet copied gives way to what a frame shows, not to another made ahead");
    Kept k(m, stage);
    k.make(a, 80), k.make(b, 81);
    EXPECT_TRUE(k.ahead(c, 82));
    EXPECT_FALSE(k.ahead(d, 100));
    EXPECT_EQ(k.bm.count(), 3u);
    EXPECT_TRUE(k.make(d, 100));
    EXPECT_FALSE(k.has(c, 101));
    EXPECT_EQ(k.bm.count(), 3u);
  }
}

TEST(RenderKept, ATooBigPictureIsKeptAsItsPartInTheClip) {
  Recording huge(3000, 2000, true);  // 6 million pixels: too big whole
  render::Bitmaps b;
  const rt::Matrix m{1, 0, 0, 1, -1000, -500};
  const rt::Rect clip = rt::Rect::of(0, 550, 0, 450);
  EXPECT_EQ(b.get(huge.rec, huge.box, m, rt::Rect{}, 1).img, nullptr);
  EXPECT_EQ(b.get(huge.rec, huge.box, m, rt::Rect{}, 2).img, nullptr) << "no clip: never kept";
  b.get(huge.rec, huge.box, m, clip, 3);
  render::Picture p = b.get(huge.rec, huge.box, m, clip, 4);
  ASSERT_NE(p.img, nullptr);
  // The clip and a pixel round, with room for a shake.
  EXPECT_LE(cairo_image_surface_get_width(p.img), 552 + 64);
  EXPECT_LE(cairo_image_surface_get_height(p.img), 452 + 64);
  EXPECT_LE(p.x, 0);
  EXPECT_LE(p.y, 0);
  EXPECT_GE(p.x + cairo_image_surface_get_width(p.img), 550);
  EXPECT_GE(p.y + cairo_image_surface_get_height(p.img), 450);
  EXPECT_LT(b.bytes(), size_t(620 * 520 * 4));
  // Shaken by a few whole pixels it is the same part; at another phase,
  // one of its own.
  const size_t kept = b.count();
  for (double d : {3.0, -4.0, 6.0, -2.0, 0.0}) {
    render::Picture shaken = b.get(huge.rec, huge.box, rt::Matrix{1, 0, 0, 1, -1000 + d, -500 - d}, clip, 5);
    EXPECT_EQ(shaken.img, p.img) << d;
    EXPECT_EQ(shaken.x, p.x + int(d));
  }
  EXPECT_EQ(b.count(), kept) << "the part made at rest serves";
  const rt::Matrix quarter{1, 0, 0, 1, -1000 + 3.25, -500};
  for (uint64_t frame : {6, 7}) b.get(huge.rec, huge.box, quarter, clip, frame);
  render::Picture own = b.get(huge.rec, huge.box, quarter, clip, 8);
  ASSERT_NE(own.img, nullptr);
  EXPECT_NE(own.img, p.img);
}

// What is kept whole is a matter of stage areas, not of pixels: at 4K, a
// drawing twice the stage's size is kept whole as at the stage's own size
// (it used to be drawn as vectors every frame there), and one far bigger
// than the stage only as its part in it.
TEST(RenderKept, WholeOrCutIsTheSameAtEveryOutputSize) {
  Recording tall(550, 900, true);          // two stage areas
  Recording huge(550 * 6, 450 * 5, true);  // thirty
  for (double scale : {1.0, 2.4, 4.8}) {
    SCOPED_TRACE(scale);
    render::Bitmaps b;
    b.setStage(550 * scale, 450 * scale);
    const rt::Matrix m{scale, 0, 0, scale, 0, 0};
    const rt::Rect clip = rt::Rect::of(0, 550 * scale, 0, 450 * scale);
    for (uint64_t frame : {1, 2}) b.get(tall.rec, tall.box, m, clip, frame);
    render::Picture whole = b.get(tall.rec, tall.box, m, clip, 3);
    ASSERT_NE(whole.img, nullptr);
    EXPECT_GE(cairo_image_surface_get_height(whole.img), int(900 * scale) - 2) << "kept whole";
    const rt::Matrix off{scale, 0, 0, scale, -1000 * scale, -500 * scale};
    for (uint64_t frame : {4, 5}) b.get(huge.rec, huge.box, off, clip, frame);
    render::Picture part = b.get(huge.rec, huge.box, off, clip, 6);
    ASSERT_NE(part.img, nullptr);
    EXPECT_LE(cairo_image_surface_get_width(part.img), int(std::ceil(550 * scale + 2 + 2 * 13 * scale)) + 1)
        << "its part in the stage, and a margin";
  }
}

// The stage mask: black all round a blank hole as big as the stage, kept as
// its part in the clip with a margin: blank where the hole is, so that where
// the hole holds the whole clip nothing is drawn.
TEST(RenderKept, AFrameWithAWideRimIsBlankInside) {
  cairo_rectangle_t ext{-1000, -1000, 2550, 2450};
  cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &ext);
  cairo_t* cr = cairo_create(rec);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(cr, -1000, -1000, 2550, 2450);
  cairo_rectangle(cr, 0, 0, 550, 450);
  cairo_fill(cr);
  cairo_destroy(cr);
  render::Bitmaps b;
  const rt::Rect clip = rt::Rect::of(0, 550, 0, 450);
  const rt::Rect box = rt::Rect::of(-1000, 1550, -1000, 1450);
  b.get(rec, box, rt::Matrix{1, 0, 0, 1, 0, 0}, clip, 1);
  render::Picture p = b.get(rec, box, rt::Matrix{1, 0, 0, 1, 0, 0}, clip, 2);
  ASSERT_NE(p.img, nullptr);
  EXPECT_TRUE(p.hollow);
  EXPECT_EQ(p.coreX0, 0);
  EXPECT_EQ(p.coreY0, 0);
  EXPECT_EQ(p.coreX1, 550);
  EXPECT_EQ(p.coreY1, 450);
  cairo_surface_destroy(rec);
}

TEST(RenderKept, OpaquePicturesSayWhereTheyAreOpaqueAndOfOneColour) {
  struct Case {
    const char* what;
    double w, h;
    bool twoColours;
    double tx;  // a quarter pixel softens the rim
    bool core, flat;
    bool hardTopLeft = false;  // its top left edge on whole pixels, the other two soft
  };
  const Case cases[] = {
      {"one colour on whole pixels", 200, 100, false, 10, true, true},
      {"one colour, soft rim", 200, 100, false, 10.25, true, true},
      {"two colours", 200, 100, true, 10.25, true, false},
      {"too small to bother", 20, 20, false, 10.25, false, false},
      {"soft on two sides only", 200.5, 100.5, true, 10, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recording r(c.w, c.h, c.twoColours);
    render::Bitmaps b;
    const rt::Matrix m{1, 0, 0, 1, c.tx, 5};
    b.get(r.rec, r.box, m, rt::Rect::of(0, 550, 0, 450), 1);
    render::Picture p = b.get(r.rec, r.box, m, rt::Rect::of(0, 550, 0, 450), 2);
    ASSERT_NE(p.img, nullptr);
    EXPECT_EQ(p.hasCore(), c.core);
    EXPECT_FALSE(p.hollow);
    EXPECT_EQ(p.flat, c.flat);
    if (c.flat) {
      EXPECT_EQ(p.colour, 0x33994cu);
    }
    if (c.core) {
      // The opaque part is all of the picture but a rim of at most two.
      EXPECT_GE(p.coreX1 - p.coreX0, int(c.w) - 4);
      EXPECT_GE(p.coreY1 - p.coreY0, int(c.h) - 4);
    }
    if (c.hardTopLeft) {
      // A rim only where the edge is soft: a backdrop at the stage's top
      // left then says it covers the stage, and nothing is painted under it.
      EXPECT_EQ(p.coreX0, 10);
      EXPECT_EQ(p.coreY0, 5);
      EXPECT_EQ(p.coreX1, 210);
      EXPECT_EQ(p.coreY1, 105);
    }
  }
}

}  // namespace
