// The flight's background: the strips are drawn to tile (each copy sits
// exactly one width left of its leader, so the right end of each drawing
// must meet its own left end with no visible join), and the sky under
// them stays still while they scroll.
#include <cairo.h>
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/flow.h"
#include "game/names.h"
#include "stages/flight.h"
#include "tests/support/game.h"

namespace {

// Pixels a strip unit, so that both widths fall on whole pixels and a join
// lands on a pixel boundary, with no edge of either copy blended into it.
constexpr int kScale = 5;
constexpr int kSide = 24;  // pixels each side of the join

// The largest difference of a channel between two columns, row by row:
// how many rows differ by more than a faint shade.
int rowsApart(cairo_surface_t* img, int a, int b) {
  const unsigned char* d = cairo_image_surface_get_data(img);
  const int stride = cairo_image_surface_get_stride(img);
  int apart = 0;
  for (int y = 0; y < cairo_image_surface_get_height(img); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(d + y * stride);
    int most = 0;
    for (int sh = 0; sh < 32; sh += 8)
      most = std::max(most, std::abs(int(row[a] >> sh & 255) - int(row[b] >> sh & 255)));
    apart += most > 8;
  }
  return apart;
}

TEST(FlightStrips, EachMeetsItselfWhereItsCopyJoinsIt) {
  struct Case {
    const char* art;
    stages::Strip strip;
  };
  for (const Case& c : {Case{"far_strip", stages::kFarStrip}, Case{"near_strip", stages::kNearStrip}}) {
    SCOPED_TRACE(c.art);
    const std::string path = std::string(MURKVALE_ASSETS) + "/art/flight/" + c.art + ".svg";
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_file(path.c_str(), &err);
    ASSERT_TRUE(h) << (err ? err->message : path);
    gdouble w = 0, height = 0;
    ASSERT_TRUE(rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &height));
    // The drawing is as wide as the step between copies.
    EXPECT_NEAR(w, c.strip.width, 1e-3);
    const double wide = c.strip.width * kScale, tall = height * kScale;
    ASSERT_NEAR(wide, std::round(wide), 1e-9);
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2 * kSide, int(std::ceil(tall)));
    cairo_t* cr = cairo_create(img);
    // The copy ends at the join; the leader starts there. Each is cut to
    // its own box, as the game's pictures are.
    for (double left : {kSide - wide, double(kSide)}) {
      RsvgRectangle vp{left, 0, wide, tall};
      cairo_save(cr);
      cairo_rectangle(cr, left, 0, wide, tall);
      cairo_clip(cr);
      EXPECT_TRUE(rsvg_handle_render_document(h, cr, &vp, nullptr));
      cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(img);
    // Across the join the picture changes no more than between any two
    // neighbouring columns either side of it.
    const int join = rowsApart(img, kSide - 1, kSide);
    int neighbours = 0;
    for (int x = 0; x + 1 < 2 * kSide; ++x)
      if (x != kSide - 1) neighbours = std::max(neighbours, rowsApart(img, x, x + 1));
    EXPECT_LE(join, neighbours + 2) << "rows that jump at the join";
    cairo_surface_destroy(img);
    g_object_unref(h);
  }
}

// The sky is under both strips (the far one is only hills) and stays where
// it is while they scroll, twinkling on a loop of its own.
TEST(FlightSky, LiesStillUnderTheStripsAndLoops) {
  testsupport::Game g;
  g.enter(game::kFlight);
  std::vector<std::string> order;
  rt::Ref sky;
  for (const auto& [k, child] : g.root().raw()->children) {
    const std::string& sym = child->sym->name;
    if (sym == "flight.farStrip" || sym == "flight.nearStrip" || sym == "flight.sky") order.push_back(sym);
    if (sym == "flight.sky") sky = rt::Ref(child);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"flight.sky", "flight.farStrip", "flight.farStrip", "flight.nearStrip",
                                             "flight.nearStrip"}));
  ASSERT_TRUE(sky);
  const rt::Rect still = sky.bounds(g.root());
  const int first = sky.currentFrame();
  g.step(90);
  EXPECT_EQ(sky.currentFrame(), first);
  const rt::Rect now = sky.bounds(g.root());
  EXPECT_EQ(now.xmin, still.xmin);
  EXPECT_EQ(now.ymin, still.ymin);
  EXPECT_NE(g.num(std::string(game::inst::kFarStrip.name) + "._x"), 0);  // while the hills moved
}

}  // namespace
