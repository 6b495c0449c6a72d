// Big copies and blends shared out to threads by rows give the picture a
// single thread gives, byte for byte: the game's screens drawn at 2560 x 1440
// and 4K by a renderer with helpers and by one without, frame after frame.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/timeline.h"
#include "runtime/render/render.h"
#include "runtime/render/workers.h"
#include "tests/support/game.h"
#include "tests/support/threads.h"

namespace {

// Builds without optimisation or with a sanitizer draw fewer frames.
#if defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
constexpr int kFrames = 75;
#else
constexpr int kFrames = 12;
#endif

int paintThreads() { return testsupport::liveThreads(render::Workers::kName); }

TEST(PictureBands, ThreadsGiveTheSamePixelsAsOne) {
  const std::string art = std::string(MURKVALE_ASSETS) + "/art";
  // A stage's start (a portal turning over a dimmed stage), a stage with
  // spinning carriers, the flight's scrolling strips, the last stage.
  const struct {
    const char* name;
    int frame;
  } screens[] = {
      {"stage 1", game::kStage1}, {"stage 2", game::kStage2}, {"flight", game::kFlight}, {"stage 7", game::kStage7}};
  const struct { int w, h; } sizes[] = {{2560, 1440}, {3840, 2160}};
  testsupport::Game g;
  for (const auto& z : sizes) {
    cairo_surface_t* a = cairo_image_surface_create(CAIRO_FORMAT_RGB24, z.w, z.h);
    cairo_surface_t* b = cairo_image_surface_create(CAIRO_FORMAT_RGB24, z.w, z.h);
    const size_t bytes = size_t(cairo_image_surface_get_stride(a)) * size_t(z.h);
    int shared = 0;
    for (const auto& s : screens) {
      // Fresh renderers for each screen: which pictures a full cache lets
      // go first is a matter of its hash order, which two renderers need
      // not share.
      render::Renderer one, many;
      std::string err;
      ASSERT_TRUE(one.load(g.lib, art, err)) << err;
      ASSERT_TRUE(many.load(g.lib, art, err)) << err;
      one.setHelpers(0);
      many.setHelpers(3, 0);  // from the start of every frame
      g.enter(s.frame);
      int differing = 0, first = -1;
      std::string where;
      for (int f = 0; f < kFrames; ++f) {
        g.step();
        if (f == 1) g.release();
        render::drawLetterboxed(one, *g.p, a);
        render::drawLetterboxed(many, *g.p, b);
        const unsigned char *da = cairo_image_surface_get_data(a), *db = cairo_image_surface_get_data(b);
        if (std::memcmp(da, db, bytes) != 0) {
          if (first < 0) {
            first = f;
            const size_t at = size_t(std::mismatch(da, da + bytes, db).first - da);
            const size_t stride = size_t(cairo_image_surface_get_stride(a));
            where = "(" + std::to_string(at % stride / 4) + ", " + std::to_string(at / stride) + ")";
          }
          ++differing;
        }
      }
      EXPECT_EQ(differing, 0) << s.name << " at " << z.w << "x" << z.h << ", first at frame " << first << " at "
                              << where;
      shared = std::max(shared, paintThreads());
    }
    EXPECT_GT(shared, 0) << "nothing at " << z.w << "x" << z.h << " was big enough to share out";
    cairo_surface_destroy(a);
    cairo_surface_destroy(b);
  }
  // The renderers are gone, and their threads with them.
  EXPECT_EQ(paintThreads(), 0);
}

// The pool itself: every part runs once, whatever the helpers, and a pool
// told to use none runs them on the caller.
TEST(PictureBands, EveryPartRunsOnce) {
  for (int helpers : {0, 1, 3}) {
    render::Workers w(helpers);
    for (int parts : {0, 1, 2, 7, 64}) {
      std::vector<int> ran(size_t(parts), 0);
      w.run(parts, [&](int i) { ++ran[size_t(i)]; });
      EXPECT_EQ(std::count(ran.begin(), ran.end(), 1), parts) << helpers << " helpers, " << parts << " parts";
    }
  }
  render::Workers none(0);
  none.run(4, [](int) {});
  EXPECT_EQ(paintThreads(), 0);
}

}  // namespace
