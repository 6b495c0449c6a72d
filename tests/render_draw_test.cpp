// The renderer against small fixtures: where things land, mirrors, group
// alpha, tints, quality, text and load failures.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "runtime/player.h"
#include "runtime/render/render.h"
#include "runtime/render/text.h"
#include "tests/support/threads.h"

namespace {

const std::string kArt = std::string(MURKVALE_TESTS_DIR) + "/fixtures/render";

struct Px {
  int a, r, g, b;  // premultiplied, as cairo keeps them
};

// A library with the fixture drawings and an empty main timeline; cases add
// placements, then paint one frame into a transparent stage-sized image.
class Scene {
 public:
  explicit Scene(int w = rt::Player::kStageW, int h = rt::Player::kStageH) : w_(w), h_(h) {
    lib.clip("_root", 1);
    for (const char* d : {"square", "halves", "overlap", "ghost", "disc"}) lib.drawing(d, d);
  }
  ~Scene() {
    if (img_) cairo_surface_destroy(img_);
  }
  rt::Symbol& root() { return *lib.mutableFind("_root"); }
  static rt::Placement at(const std::string& symbol, int depth, double x, double y, double xs = 100, double ys = 100,
                          double rot = 0, double alpha = 100) {
    rt::Placement p;
    p.depth = depth;
    p.name = "p" + std::to_string(depth);
    p.symbol = symbol;
    p.tf.x = x, p.tf.y = y, p.tf.xscale = xs, p.tf.yscale = ys, p.tf.rotation = rot, p.tf.alpha = alpha;
    return p;
  }
  rt::Player& player() {
    if (!player_) {
      player_ = std::make_unique<rt::Player>(lib, rt::PlayerOptions{});
      player_->start();
    }
    return *player_;
  }
  // Paints one frame; scale maps stage pixels to image pixels.
  void paint(double scale = 1) {
    if (!loaded_ && lazy) {
      renderer.startLoading(lib, kArt);  // drawn while the rest still parses
      loaded_ = true;
    }
    if (!loaded_) {
      std::string err;
      ASSERT_TRUE(renderer.load(lib, kArt, err)) << err;
      loaded_ = true;
    }
    if (img_) cairo_surface_destroy(img_);
    img_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w_, h_);
    cairo_t* cr = cairo_create(img_);
    cairo_scale(cr, scale, scale);
    cairo_rectangle(cr, 0, 0, rt::Player::kStageW, rt::Player::kStageH);
    cairo_clip(cr);
    renderer.draw(player(), cr, scale);
    cairo_destroy(cr);
    cairo_surface_flush(img_);
  }
  Px px(int x, int y) const {
    const unsigned char* d = cairo_image_surface_get_data(img_);
    uint32_t v = *reinterpret_cast<const uint32_t*>(d + y * cairo_image_surface_get_stride(img_) + x * 4);
    return Px{int(v >> 24), int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
  }
  // Pixels with any ink, and those only partly covered, in a box.
  int inked(int x0, int y0, int x1, int y1, bool partialOnly = false) const {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(h_, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w_, x1); ++x) {
        int a = px(x, y).a;
        if (partialOnly ? (a > 0 && a < 255) : a > 0) ++n;
      }
    return n;
  }
  int inked() const { return inked(0, 0, w_, h_); }
  // Mean x of inked pixels; -1 when none.
  double inkCentreX() const {
    double sx = 0;
    int n = 0;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (px(x, y).a > 0) sx += x, ++n;
    return n ? sx / n : -1;
  }
  std::vector<Px> pixels() const {
    std::vector<Px> out;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) out.push_back(px(x, y));
    return out;
  }
  void save(const std::string& name) const { cairo_surface_write_to_png(img_, ("/tmp/" + name + ".png").c_str()); }

  rt::Library lib;
  render::Renderer renderer;
  bool lazy = false;

 private:
  int w_, h_;
  std::unique_ptr<rt::Player> player_;
  cairo_surface_t* img_ = nullptr;
  bool loaded_ = false;
};

// --- placement --------------------------------------------------------------------------

struct BoxCase {
  const char* what;
  double x, y, xs, ys, rot, scale;
  double x0, y0, x1, y1;  // where the 20 x 20 square must land, in image pixels
};

TEST(RenderPlacement, SquareCoversExactlyItsBounds) {
  const BoxCase cases[] = {
      {"plain", 100, 100, 100, 100, 0, 1, 90, 90, 110, 110},
      {"scaled", 300, 200, 250, 50, 0, 1, 275, 195, 325, 205},
      {"quarter turn", 200, 300, 200, 100, 90, 1, 190, 280, 210, 320},
      {"mirrored both ways", 40, 400, -100, -100, 0, 1, 30, 390, 50, 410},
      {"window at 3x", 100, 50, 100, 100, 0, 3, 270, 120, 330, 180},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s(int(550 * c.scale), int(450 * c.scale));
    s.root().place(Scene::at("square", 1, c.x, c.y, c.xs, c.ys, c.rot));
    s.paint(c.scale);
    // Solid red just inside every edge, nothing just outside.
    for (double fx : {0.02, 0.5, 0.98})
      for (double fy : {0.02, 0.5, 0.98}) {
        int x = int(c.x0 + fx * (c.x1 - c.x0)), y = int(c.y0 + fy * (c.y1 - c.y0));
        Px p = s.px(x, y);
        EXPECT_EQ(p.a, 255) << x << "," << y;
        EXPECT_EQ(p.r, 255) << x << "," << y;
      }
    int x0 = int(c.x0), y0 = int(c.y0), x1 = int(c.x1), y1 = int(c.y1);
    EXPECT_EQ(s.inked(x0 - 3, y0 - 3, x1 + 3, y1 + 3), s.inked()) << "ink outside the box";
    EXPECT_EQ(s.px(x0 - 2, (y0 + y1) / 2).a, 0);
    EXPECT_EQ(s.px(x1 + 1, (y0 + y1) / 2).a, 0);
    EXPECT_EQ(s.px((x0 + x1) / 2, y0 - 2).a, 0);
    EXPECT_EQ(s.px((x0 + x1) / 2, y1 + 1).a, 0);
    EXPECT_EQ(s.inked(x0 + 1, y0 + 1, x1 - 1, y1 - 1), (x1 - x0 - 2) * (y1 - y0 - 2));
  }
}

TEST(RenderPlacement, RotatedSquareKeepsItsCorners) {
  Scene s;
  s.root().place(Scene::at("square", 1, 275, 225, 100, 100, 45));
  s.paint();
  double h = 10 * std::sqrt(2.0);                 // centre to corner
  EXPECT_EQ(s.px(275, int(225 - h + 2)).a, 255);  // top corner
  EXPECT_EQ(s.px(int(275 + h - 2), 225).a, 255);  // right corner
  EXPECT_EQ(s.px(275 + 9, 225 - 9).a, 0);         // where the unrotated corner was
  EXPECT_EQ(s.px(275, int(225 - h - 2)).a, 0);
}

// A clip holding the two-colour strip; mirroring the clip, the strip or both.
TEST(RenderPlacement, MirroringFlipsAroundTheRegistrationPoint) {
  struct Case {
    const char* what;
    double clipXs, stripXs;
    bool redLeftOfRedBlue;  // red nearer x = 200 and blue further right
  };
  const Case cases[] = {
      {"none", 100, 100, true},
      {"clip mirrored", -100, 100, false},
      {"strip mirrored", 100, -100, false},
      {"both mirrored", -100, -100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s;
    auto& holder = s.lib.clip("holder");
    holder.place(Scene::at("halves", 1, 0, 0, c.stripXs, 100));
    s.root().place(Scene::at("holder", 1, 200, 100, c.clipXs, 100));
    s.paint();
    if (c.redLeftOfRedBlue) {
      EXPECT_EQ(s.px(210, 110).r, 255);
      EXPECT_EQ(s.px(230, 110).b, 255);
      EXPECT_EQ(s.px(190, 110).a, 0);
    } else {
      EXPECT_EQ(s.px(190, 110).r, 255);
      EXPECT_EQ(s.px(170, 110).b, 255);
      EXPECT_EQ(s.px(210, 110).a, 0);
    }
  }
}

// --- alpha and tint -----------------------------------------------------------------------

TEST(RenderAlpha, TranslucentClipIsOneLayer) {
  Scene s;
  // Two opaque squares overlapping by half, inside a 50 % clip.
  auto& pair = s.lib.clip("pair");
  pair.place(Scene::at("square", 1, 0, 0));
  pair.place(Scene::at("square", 2, 10, 0));
  s.root().place(Scene::at("pair", 1, 100, 100, 100, 100, 0, 50));
  // One drawing whose own shapes overlap, at 50 %.
  s.root().place(Scene::at("overlap", 2, 200, 100, 100, 100, 0, 50));
  // 50 % inside 50 %: a quarter.
  auto& inner = s.lib.clip("inner");
  inner.place(Scene::at("square", 1, 0, 0, 100, 100, 0, 50));
  s.root().place(Scene::at("inner", 3, 300, 100, 100, 100, 0, 50));
  s.paint();
  s.save("render_alpha");
  int alone = s.px(95, 100).a, both = s.px(105, 100).a, second = s.px(115, 100).a;
  EXPECT_NEAR(alone, 128, 2);
  EXPECT_EQ(both, alone) << "the overlap shows darker";
  EXPECT_EQ(second, alone);
  EXPECT_NEAR(s.px(205, 110).a, 128, 2);
  EXPECT_EQ(s.px(215, 110).a, s.px(205, 110).a);
  EXPECT_NEAR(s.px(300, 100).a, 64, 2);
}

TEST(RenderAlpha, TintIsASilhouetteKeepingAlpha) {
  Scene s;
  auto& tinted = s.lib.clip("tinted");
  tinted.place(Scene::at("ghost", 1, 0, 0));
  s.root().place(Scene::at("tinted", 1, 100, 100, 200, 200));
  s.root().place(Scene::at("tinted", 2, 100, 200, 200, 200, 0, 50));
  s.player().root().find("p1").setRGB(0x2040c0);
  s.player().root().find("p2").setRGB(0x2040c0);
  s.paint();
  Px solid = s.px(110, 110), half = s.px(130, 110);
  EXPECT_EQ(solid.a, 255);
  EXPECT_EQ(solid.r, 0x20);
  EXPECT_EQ(solid.g, 0x40);
  EXPECT_EQ(solid.b, 0xc0);
  EXPECT_NEAR(half.a, 128, 2);
  EXPECT_NEAR(half.b, 0xc0 / 2, 2);  // premultiplied
  EXPECT_NEAR(half.r, 0x20 / 2, 2);
  EXPECT_NEAR(s.px(110, 210).a, 128, 2);  // tint under a 50 % clip
  EXPECT_NEAR(s.px(110, 210).b, 0xc0 / 2, 2);
}

// --- kept pictures ------------------------------------------------------------------------

// From the second sight on a drawing is copied from a picture made at its
// scale and angle; the copy must look like the vectors, wherever it goes.
TEST(RenderCache, KeptPicturesMatchTheVectors) {
  struct Case {
    const char* what;
    double x, y, xs, ys, rot;
  };
  const Case cases[] = {
      {"whole pixels", 100, 100, 100, 100, 0},
      {"quarter pixels", 100.25, 99.75, 100, 100, 0},
      {"scaled and turned", 200.5, 150.25, 170, -130, 33},
      {"off the grid", 300.1, 200.37, 100, 100, 12},
      {"window at 2.4x", 60.3, 80.6, 80, 80, -70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s(550 * 2, 450 * 2);
    s.root().place(Scene::at("disc", 1, c.x, c.y, c.xs, c.ys, c.rot));
    s.root().place(Scene::at("halves", 2, c.x + 30, c.y + 40, c.xs, c.ys, c.rot, 60));
    double scale = std::string(c.what) == "window at 2.4x" ? 2.4 : 1;
    s.paint(scale);  // vectors
    auto vectors = s.pixels();
    s.paint(scale);  // makes the pictures
    s.paint(scale);  // copies them
    auto copied = s.pixels();
    int worst = 0;
    long inkV = 0, inkC = 0;
    for (size_t i = 0; i < vectors.size(); ++i) {
      const Px &a = vectors[i], &b = copied[i];
      worst = std::max({worst, std::abs(a.a - b.a), std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      inkV += a.a, inkC += b.a;
    }
    EXPECT_LE(worst, 2) << "copies stand on the grid the vectors do";
    EXPECT_NEAR(double(inkC), double(inkV), double(inkV) * 0.002);
    EXPECT_GT(inkV, 255 * 500);
  }
}

TEST(RenderCache, SpinningDrawingIsDrawnAsItsVectorsAtEachAngle) {
  // A new angle every frame: no picture of another angle stands in for it.
  auto at = [](Scene& s, double rot) { s.root().place(Scene::at("halves", 1, 240.3, 210.6, 150, 120, rot)); };
  Scene spun;
  at(spun, 10);
  rt::Ref h = spun.player().root().child("p1");
  for (double rot : {10.0, 23.0, 36.0}) {
    h.set("_rotation", rot);
    spun.paint();
  }
  Scene exact;
  at(exact, 36);
  exact.paint();  // first sight: vectors
  auto a = spun.pixels(), b = exact.pixels();
  long ink = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    ink += b[i].a;
    ASSERT_TRUE(a[i].a == b[i].a && a[i].r == b[i].r && a[i].g == b[i].g && a[i].b == b[i].b) << "pixel " << i;
  }
  EXPECT_GT(ink, 255 * 800);
}

TEST(RenderCache, QualityChangeIsNotServedOldPictures) {
  Scene s;
  s.root().place(Scene::at("disc", 1, 100.5, 100.5, 200, 200, 10));
  for (int i = 0; i < 3; ++i) s.paint();
  EXPECT_GT(s.inked(0, 0, 550, 450, true), 20);
  s.player().setQuality("LOW");
  for (int i = 0; i < 3; ++i) {
    s.paint();
    EXPECT_EQ(s.inked(0, 0, 550, 450, true), 0) << "frame " << i;
  }
  s.player().setQuality("BEST");
  s.paint();
  EXPECT_GT(s.inked(0, 0, 550, 450, true), 20);
}

// --- quality ------------------------------------------------------------------------------

TEST(RenderQuality, LowDrawsHardEdgesBestSmoothOnes) {
  auto edgePixels = [](const std::string& quality, bool text) {
    Scene s;
    if (text) {
      rt::TextStyle st;
      st.size = 20;
      s.lib.text("label", rt::Rect::of(0, 300, 0, 40), "Quality", st);
      s.root().place(Scene::at("label", 1, 100, 100, 100, 100, 10));
    } else {
      s.root().place(Scene::at("disc", 1, 100.3, 100.6, 150, 150, 20));
    }
    s.player().setQuality(quality);
    s.paint();
    s.save("render_quality_" + quality + (text ? "_text" : ""));
    return std::make_pair(s.inked(0, 0, 550, 450, true), s.inked());
  };
  for (bool text : {false, true}) {
    SCOPED_TRACE(text ? "text" : "drawing");
    auto low = edgePixels("LOW", text), medium = edgePixels("MEDIUM", text), best = edgePixels("BEST", text);
    EXPECT_GT(low.second, 100);
    EXPECT_EQ(low.first, 0) << "LOW must not anti-alias";
    EXPECT_GT(medium.first, 20);
    EXPECT_GT(best.first, 20);
  }
}

// The player's own quality wins over the game's, both ways.
TEST(RenderQuality, AChosenQualityOverridesTheGames) {
  auto partial = [](const std::string& game, int chosen) {
    Scene s;
    s.root().place(Scene::at("disc", 1, 100.3, 100.6, 150, 150, 20));
    s.player().setQuality(game);
    s.renderer.setStyle(render::Style{chosen, false});
    s.paint();
    return s.inked(0, 0, 550, 450, true);
  };
  EXPECT_EQ(partial("BEST", 0), 0);
  EXPECT_GT(partial("LOW", 2), 20);
  EXPECT_EQ(partial("LOW", -1), 0) << "-1 follows the game";
}

// --- reduced flashing -----------------------------------------------------------------------

// A flash on main-timeline frames 2-3, 6-7 (starting again four frames
// later) and 14 (twelve frames after the first), with a plain square that
// is always there; each frame's alpha of both, with and without softening.
std::vector<std::pair<int, int>> flashAlphas(bool reduced) {
  Scene s;
  s.lib.drawing("glare", "square").flash = true;
  s.root().frames = 16;
  for (auto [from, to] : {std::pair{2, 3}, {6, 7}, {14, 14}})
    s.root().place({.depth = 1 + from, .symbol = "glare", .first = from, .last = to, .tf = {.x = 100, .y = 100}});
  s.root().place({.depth = 1, .symbol = "square", .first = 1, .last = 16, .tf = {.x = 300, .y = 100}});
  s.renderer.setStyle(render::Style{-1, reduced});
  std::vector<std::pair<int, int>> out;
  for (int f = 1; f <= 15; ++f) {
    if (f > 1) s.player().step();
    s.paint();
    s.paint();  // drawn twice in one frame, as a redraw while paused is
    out.emplace_back(s.px(100, 100).a, s.px(300, 100).a);
  }
  return out;
}

TEST(RenderFlashes, ABlinkingClipStaysHalfThere) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced" : "plain");
    Scene s;
    rt::Symbol& blinker = s.lib.clip("blinker", 1);
    blinker.place({.depth = 1, .symbol = "square"});
    blinker.blinks = true;
    s.lib.clip("steady", 1).place({.depth = 1, .symbol = "square"});
    s.root().place(Scene::at("blinker", 1, 100, 100, 100, 100, 0, 0));
    s.root().place(Scene::at("steady", 2, 300, 100, 100, 100, 0, 0));
    s.root().place(Scene::at("blinker", 3, 100, 300, 100, 100, 0, 80));
    s.renderer.setStyle(render::Style{-1, reduced});
    s.paint();
    EXPECT_NEAR(s.px(100, 100).a, reduced ? 255 * render::kBlinkFloor : 0, 1) << "blinked out";
    EXPECT_EQ(s.px(300, 100).a, 0) << "a clip that does not blink stays hidden";
    EXPECT_NEAR(s.px(100, 300).a, 255 * 0.8, 1) << "above the floor the clip's own alpha holds";
  }
}

TEST(RenderFlashes, ReducedFlashingCapsAlphaAndRate) {
  auto plain = flashAlphas(false), soft = flashAlphas(true);
  const int cap = int(render::kFlashAlpha * 255 + 0.5);
  for (int f = 1; f <= 15; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    bool on = f == 2 || f == 3 || f == 6 || f == 7 || f == 14;
    EXPECT_EQ(plain[f - 1].first, on ? 255 : 0);
    // The second flash starts too soon after the first and is left out.
    bool softOn = f == 2 || f == 3 || f == 14;
    EXPECT_NEAR(soft[f - 1].first, softOn ? cap : 0, 1);
    // Other drawings stay as they are.
    EXPECT_EQ(plain[f - 1].second, 255);
    EXPECT_EQ(soft[f - 1].second, 255);
  }
}

// --- text ---------------------------------------------------------------------------------

TEST(RenderText, AlignsInsideItsBox) {
  struct Case {
    rt::Align align;
    bool rtl;
    const char* text;
    double lo, hi;  // where the ink's centre must fall, box 100..400
  };
  const Case cases[] = {
      {rt::Align::Left, false, "Score", 100, 160},  {rt::Align::Center, false, "Score", 235, 265},
      {rt::Align::Right, false, "Score", 340, 400}, {rt::Align::Right, true, "امتیاز", 340, 400},
      {rt::Align::Left, true, "امتیاز", 100, 160},  {rt::Align::Center, true, "امتیاز", 235, 265},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " align " + std::to_string(int(c.align)));
    Scene s;
    rt::TextStyle st;
    st.size = 18;
    st.align = c.align;
    st.rtl = c.rtl;
    s.lib.text("label", rt::Rect::of(0, 300, 0, 30), c.text, st);
    s.root().place(Scene::at("label", 1, 100, 50));
    s.paint();
    double cx = s.inkCentreX();
    EXPECT_GE(cx, c.lo);
    EXPECT_LE(cx, c.hi);
    EXPECT_EQ(s.inked(0, 0, 550, 48), 0);    // above the box
    EXPECT_EQ(s.inked(0, 85, 550, 450), 0);  // well below it
  }
}

TEST(RenderText, PersianIsShapedAndInks) {
  // Joined letters take other glyphs than the same letters kept apart by
  // zero-width non-joiners; both must ink, and differently.
  const std::string joined = "سلام بر شما";
  const std::string apart = "س\u200cل\u200cا\u200cم ب\u200cر ش\u200cم\u200cا";
  auto ink = [](const std::string& t, bool rtl, const std::string& font) {
    Scene s;
    rt::TextStyle st;
    st.size = 24;
    st.rtl = rtl;
    st.font = font;
    st.color = 0xffd080;
    s.lib.text("label", rt::Rect::of(0, 400, 0, 50), t, st);
    s.root().place(Scene::at("label", 1, 50, 100));
    s.paint();
    s.save("render_persian");
    return s.inked();
  };
  int a = ink(joined, true, "DejaVu Sans"), b = ink(apart, true, "DejaVu Sans");
  EXPECT_GT(a, 200);
  EXPECT_GT(b, 200);
  EXPECT_NE(a, b) << "letters were not joined";
  EXPECT_GT(ink("Missing font", false, "No Such Font Family"), 200);
  EXPECT_GT(ink(joined, true, "No Such Font Family"), 200);
}

TEST(RenderText, DynamicFieldShowsItsVariable) {
  Scene s;
  rt::TextStyle st;
  st.size = 16;
  s.lib.field("score", rt::Rect::of(0, 200, 0, 24), "points", st);
  s.root().place(Scene::at("score", 1, 10, 10));
  s.paint();
  EXPECT_EQ(s.inked(), 0) << "an unset variable shows nothing";
  s.player().root().set("points", rt::Value(1250.0));
  s.paint();
  int four = s.inked();
  EXPECT_GT(four, 50);
  s.player().root().set("points", rt::Value(12500000.0));
  s.paint();
  EXPECT_GT(s.inked(), four) << "the field did not follow its variable";
}

// --- loading ------------------------------------------------------------------------------

TEST(RenderLoad, BadArtFailsNamingTheFile) {
  struct Case {
    const char* art;
    const char* reason;  // part of the message after the path
  };
  const Case cases[] = {
      {"absent", "cannot be read"},
      {"broken", ""},
      {"noviewbox", "viewBox"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.art);
    rt::Library lib;
    lib.drawing("good", "square");
    lib.drawing("bad", c.art);
    render::Renderer r;
    std::string err;
    EXPECT_FALSE(r.load(lib, kArt, err));
    std::string path = kArt + "/" + c.art + ".svg";
    EXPECT_EQ(err.rfind(path + ": ", 0), 0u) << err;
    EXPECT_NE(err.find(c.reason, path.size()), std::string::npos) << err;
    EXPECT_GT(err.size(), path.size() + 2) << "no reason given";
    EXPECT_EQ(err.find('\n'), std::string::npos);
  }
}

// Start-up draws its first picture while the drawings still parse: what it
// draws is parsed on the spot and looks the same; a broken file draws
// nothing and is named when the parse is finished.
TEST(RenderLoad, APictureDrawnWhileParsingIsTheSame) {
  auto scene = [](Scene& s) {
    int depth = 1;
    for (const char* d : {"square", "halves", "overlap", "ghost", "disc"})
      s.root().place(Scene::at(d, depth, 60.0 * depth, 50.0 + 20 * depth, 120, 90, 10.0 * depth, 80)), ++depth;
  };
  Scene whole, early;
  scene(whole);
  scene(early);
  early.lazy = true;
  whole.paint();
  early.paint();
  EXPECT_GT(whole.inked(), 2000);
  const auto a = whole.pixels(), b = early.pixels();
  ASSERT_EQ(a.size(), b.size());
  size_t differ = 0;
  for (size_t i = 0; i < a.size(); ++i)
    differ += a[i].a != b[i].a || a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b;
  EXPECT_EQ(differ, 0u) << "pixels the early picture draws otherwise";
  std::string err;
  EXPECT_TRUE(early.renderer.finishLoading(err)) << err;

  Scene broken;
  broken.lib.drawing("bad", "broken");
  broken.root().place(Scene::at("square", 1, 100, 100));
  broken.root().place(Scene::at("bad", 2, 300, 300));
  broken.lazy = true;
  broken.paint();
  EXPECT_GT(broken.inked(90, 90, 130, 130), 300);
  EXPECT_EQ(broken.inked(200, 200, 550, 450), 0);
  EXPECT_FALSE(broken.renderer.finishLoading(err));
  EXPECT_EQ(err.rfind(kArt + "/broken.svg: ", 0), 0u) << err;
}

TEST(RenderScreenshot, WritesTheStageAsPng) {
  Scene s;
  s.root().place(Scene::at("square", 1, 20, 20));
  const std::string png = testing::TempDir() + "render_shot.png";
  std::remove(png.c_str());
  std::string err;
  ASSERT_TRUE(render::writeScreenshot(s.lib, s.player(), kArt, png, err)) << err;
  cairo_surface_t* img = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(img), 550);
  EXPECT_EQ(cairo_image_surface_get_height(img), 450);
  const unsigned char* d = cairo_image_surface_get_data(img);
  int stride = cairo_image_surface_get_stride(img);
  auto at = [&](int x, int y) { return *reinterpret_cast<const uint32_t*>(d + y * stride + x * 4) & 0xffffff; };
  EXPECT_EQ(at(20, 20), 0xff0000u);
  EXPECT_EQ(at(40, 40), 0x000000u);
  cairo_surface_destroy(img);

  // A second shot of a moved picture reuses the renderer and shows the move.
  s.player().root().find("p1").set("_x", rt::Value(200.0));
  ASSERT_TRUE(render::writeScreenshot(s.lib, s.player(), kArt, png, err)) << err;
  img = cairo_image_surface_create_from_png(png.c_str());
  d = cairo_image_surface_get_data(img);
  stride = cairo_image_surface_get_stride(img);
  EXPECT_EQ(at(200, 20), 0xff0000u);
  EXPECT_EQ(at(20, 20), 0x000000u);
  cairo_surface_destroy(img);

  EXPECT_FALSE(render::writeScreenshot(s.lib, s.player(), kArt, "/nonexistent-dir/x.png", err));
  EXPECT_NE(err.find("/nonexistent-dir/x.png"), std::string::npos) << err;

  rt::Library bad;
  bad.clip("_root", 1);
  bad.drawing("gone", "absent");
  rt::Player p(bad, rt::PlayerOptions{});
  p.start();
  EXPECT_FALSE(render::writeScreenshot(bad, p, kArt, png, err));
  EXPECT_NE(err.find("absent.svg"), std::string::npos) << err;
}

// A screenshot's renderer is kept until the program ends, so no thread of
// it may still be finding fonts then: the text libraries free what it reads
// as the program ends.
TEST(RenderScreenshot, LeavesNoThreadBehind) {
  auto warming = [] { return testsupport::liveThreads(render::TextCache::kWarmerName); };
  Scene s;
  // Many sizes, each a font to find: a while of finding.
  for (int size = 8; size < 48; ++size) {
    rt::TextStyle st;
    st.size = size;
    s.lib.text("label" + std::to_string(size), rt::Rect::of(0, 300, 0, 40), "Fonts", st);
  }
  s.root().place(Scene::at("label17", 1, 20, 20));
  // Named by process: other runs of the suite may share the folder.
  const std::string png = testing::TempDir() + "render_threads_" + std::to_string(::getpid()) + ".png";
  std::string err;
  ASSERT_TRUE(render::writeScreenshot(s.lib, s.player(), kArt, png, err)) << err;
  EXPECT_EQ(warming(), 0);
  std::remove(png.c_str());
}

}  // namespace
