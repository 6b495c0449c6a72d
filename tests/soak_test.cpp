// A random player: keys, clicks, gotos to every frame and waits, over
// several seeds, with the picture drawn now and then. Nothing may crash or
// trip the sanitisers. MURKVALE_SOAK_FRAMES and MURKVALE_SOAK_SEEDS make a
// longer run by hand; the regular tests run a short one.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "game/game.h"
#include "runtime/player.h"
#include "runtime/render/render.h"

namespace fs = std::filesystem;

namespace {

long envOr(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// The keys the game listens to, and a few it does not.
const int kKeys[] = {32, 37, 38, 39, 40, 81, 13, 27, 'A', 'S', 'Z', 'P', '1', '9'};
// Labels of the main timeline, and names that are none.
const char* kLabels[] = {"menu", "sar", "l_3", "nosuchlabel", ""};

class Soak : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    lib_ = new rt::Library;
    game::build(*lib_);
    ASSERT_EQ(lib_->check(), "");
    ASSERT_EQ(lib_->loadArt(std::string(MURKVALE_ASSETS) + "/art"), "");
    renderer_ = new render::Renderer;
    std::string why;
    ASSERT_TRUE(renderer_->load(*lib_, std::string(MURKVALE_ASSETS) + "/art", why)) << why;
  }
  static void TearDownTestSuite() {
    delete renderer_;
    delete lib_;
  }
  static rt::Library* lib_;
  static render::Renderer* renderer_;
};
rt::Library* Soak::lib_ = nullptr;
render::Renderer* Soak::renderer_ = nullptr;

TEST_F(Soak, RandomPlayNeverBreaks) {
  const long frames = envOr("MURKVALE_SOAK_FRAMES", 5000);
  const long seeds = envOr("MURKVALE_SOAK_SEEDS", 4);
  fs::path data = fs::temp_directory_path() / ("murkvale-soak-" + std::to_string(::getpid()));
  fs::create_directories(data);
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, rt::Player::kStageW, rt::Player::kStageH);
  long total = 0, drawn = 0, gotos = 0;
  for (long seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng{uint32_t(seed)};
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    rt::Player p(*lib_, {.seed = uint32_t(seed), .dataDir = data.string(), .musicDir = MURKVALE_BUILD_DIR});
    p.start();
    const int last = int(p.root().get("_totalframes").num());
    ASSERT_GT(last, 1);
    long done = 0;
    while (done < frames) {
      int what = pick(100);
      if (what < 50) {
        // Mostly short waits, now and then a long one through a screen.
        int n = pick(10) == 0 ? 1 + pick(120) : 1 + pick(8);
        for (int i = 0; i < n && done < frames; ++i, ++done) p.step();
      } else if (what < 72) {
        int k = kKeys[pick(std::size(kKeys))];
        if (pick(2))
          p.keyDown(k);
        else
          p.keyUp(k);
      } else if (what < 84) {
        // Anywhere on the stage and a little beyond it.
        p.mouseMove(pick(650) - 50, pick(550) - 50);
        if (pick(2)) {
          p.mouseDown();
          p.mouseUp();
        }
      } else if (what < 92) {
        ++gotos;
        if (pick(4))
          p.root().gotoAndStop(pick(last + 2));
        else
          p.root().gotoAndStop(kLabels[pick(std::size(kLabels))]);
      } else {
        cairo_t* cr = cairo_create(img);
        renderer_->draw(p, cr, 1);
        ASSERT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
        cairo_destroy(cr);
        ++drawn;
      }
    }
    total += done;
    // Still a game: the main timeline stands on one of its frames.
    int at = int(p.root().get("_currentframe").num());
    EXPECT_GE(at, 1);
    EXPECT_LE(at, last);
  }
  cairo_surface_destroy(img);
  fs::remove_all(data);
  EXPECT_EQ(total, frames * seeds);
  std::printf("soak: %ld frames over %ld seeds, %ld gotos, %ld pictures\n", total, seeds, gotos, drawn);
}

}  // namespace
