// What the renderer does to stay fast, held to drawing the same picture:
// shapes' opacity moved onto their paint.
#include <cairo.h>
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "runtime/render/art.h"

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

}  // namespace
