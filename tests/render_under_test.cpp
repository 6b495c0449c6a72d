// What is under the stage when it is drawn letterboxed: black round it and
// under whatever no opaque drawing covers, however the output was left by
// the frame before (the window's buffer is not cleared between frames).
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

#include "runtime/player.h"
#include "runtime/render/render.h"

namespace {

const std::string kArt = std::string(MURKVALE_TESTS_DIR) + "/fixtures/render";

rt::Placement at(const std::string& symbol, int depth, double x, double y, double xs, double ys) {
  rt::Placement p;
  p.depth = depth;
  p.name = "p" + std::to_string(depth);
  p.symbol = symbol;
  p.tf.x = x, p.tf.y = y, p.tf.xscale = xs, p.tf.yscale = ys;
  return p;
}

// Pixels of the output left white from before, or mostly white (an edge
// pixel the stage covers only in part, over white rather than black).
int whiteLeft(cairo_surface_t* img) {
  cairo_surface_flush(img);
  const int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
  const int stride = cairo_image_surface_get_stride(img);
  const unsigned char* d = cairo_image_surface_get_data(img);
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t p = reinterpret_cast<const uint32_t*>(d + y * stride)[x];
      n += (p >> 16 & 255) >= 0xc0 && (p >> 8 & 255) >= 0xc0 && (p & 255) >= 0xc0;
    }
  return n;
}

TEST(RenderUnder, NothingOfTheFrameBeforeShowsThrough) {
  const struct {
    const char* what;
    bool covered;  // a backdrop, first in the display list, over the whole stage
  } cases[] = {{"a drawing on an empty stage", false}, {"a backdrop over the stage, a drawing on it", true}};
  // Whole pixels round the stage, and a fit that leaves part-covered pixels
  // at its edges.
  const struct { int w, h; } sizes[] = {{1200, 900}, {1111, 901}};
  for (const auto& c : cases)
    for (const auto& z : sizes) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(z.w) + "x" + std::to_string(z.h));
      rt::Library lib;
      lib.drawing("backdrop", "backdrop");
      lib.drawing("square", "square");
      auto& root = lib.clip("_root", 1);
      if (c.covered) root.place(at("backdrop", 1, -20, -20, 200, 250));
      root.place(at("square", 2, 100, 100, 100, 100));
      rt::Player player(lib, rt::PlayerOptions{});
      player.start();
      render::Renderer r;
      std::string err;
      ASSERT_TRUE(r.load(lib, kArt, err)) << err;
      cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, z.w, z.h);
      // Frames after the first copy the backdrop's picture.
      for (int frame = 0; frame < 3; ++frame) {
        cairo_t* cr = cairo_create(out);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        render::drawLetterboxed(r, player, out);
        EXPECT_EQ(whiteLeft(out), 0) << "frame " << frame;
        player.step();
      }
      cairo_surface_destroy(out);
    }
}

}  // namespace
