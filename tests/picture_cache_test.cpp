// The picture caches held to the vectors: frames drawn through a renderer
// that keeps pictures and layouts, as the window draws frame after frame,
// against the same frames drawn exact (every drawing from its vectors,
// every text laid out afresh). Frames of the whole game, and drawings under
// random matrices; and screenshots, which are drawn exact, depend on their
// frame alone.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/automation.h"
#include "game/game.h"
#include "runtime/player.h"
#include "runtime/render/render.h"

namespace {

namespace fs = std::filesystem;

// The tolerance: every pixel within kLevels of 255 of the exact picture in
// each channel, but for a share of the stage's pixels. A picture is only
// copied at the size, angle and phase it was made at, so what is left is a
// level or two of rounding where a copy is blended rather than its shapes:
// over the whole game at most 0.13 % of the stage at its own size (a few
// hundred pixels of a translucent overlay), nothing at full HD.
constexpr int kLevels = 3;
constexpr double kShare = 0.002;

// An output of w x h with the stage letterboxed into it, as the window draws.
class Screen {
 public:
  Screen(int w, int h)
      : img_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h)),
        s_(std::min(double(w) / rt::Player::kStageW, double(h) / rt::Player::kStageH)) {}
  ~Screen() { cairo_surface_destroy(img_); }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  void draw(render::Renderer& r, rt::Player& p) { render::drawLetterboxed(r, p, img_); }
  // The stage's pixels only.
  double stagePixels() const { return std::round(s_ * rt::Player::kStageW) * std::round(s_ * rt::Player::kStageH); }
  void save(const std::string& path) const { cairo_surface_write_to_png(img_, path.c_str()); }
  cairo_surface_t* img() const { return img_; }

 private:
  cairo_surface_t* img_;
  double s_;
};

struct Diff {
  long over = 0;  // pixels off by more than kLevels
  int worst = 0;
  double share = 0;  // of the stage's pixels
};

Diff compare(const Screen& a, const Screen& b) {
  Diff d;
  cairo_surface_t *ia = a.img(), *ib = b.img();
  const int w = cairo_image_surface_get_width(ia), h = cairo_image_surface_get_height(ia);
  const int sa = cairo_image_surface_get_stride(ia), sb = cairo_image_surface_get_stride(ib);
  const unsigned char *da = cairo_image_surface_get_data(ia), *db = cairo_image_surface_get_data(ib);
  for (int y = 0; y < h; ++y) {
    const uint32_t* ra = reinterpret_cast<const uint32_t*>(da + size_t(y) * sa);
    const uint32_t* rb = reinterpret_cast<const uint32_t*>(db + size_t(y) * sb);
    for (int x = 0; x < w; ++x) {
      int m = 0;
      for (int shift = 0; shift < 24; shift += 8)
        m = std::max(m, std::abs(int((ra[x] >> shift) & 255) - int((rb[x] >> shift) & 255)));
      d.worst = std::max(d.worst, m);
      d.over += m > kLevels;
    }
  }
  d.share = double(d.over) / a.stagePixels();
  return d;
}

// Both renderers, loaded alike; one exact.
struct Pair {
  render::Renderer cached, exact;
  Pair(const rt::Library& lib, const std::string& art) {
    std::string err;
    EXPECT_TRUE(cached.load(lib, art, err)) << err;
    EXPECT_TRUE(exact.load(lib, art, err)) << err;
    exact.setExact(true);
  }
  void setQuality(int q) {
    cached.setStyle(render::Style{q});
    exact.setStyle(render::Style{q});
  }
};

const rt::Library& wholeGame() {
  static rt::Library* lib = [] {
    auto* l = new rt::Library;
    game::build(*l);
    EXPECT_EQ(l->loadArt(std::string(MURKVALE_ASSETS) + "/art"), "");
    return l;
  }();
  return *lib;
}

std::string readFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Steps a player through a script frame by frame, calling `each` after
// every frame cycle (and once before the first, for the start-up picture).
template <class Each>
void playScript(const std::string& path, Each each) {
  std::string err;
  auto cmds = app::parseScript(readFile(path), path, err);
  ASSERT_TRUE(cmds) << err;
  std::ostringstream out, errs;
  app::ScriptRunner runner(std::move(*cmds), path, out, errs);
  rt::PlayerOptions po;
  po.seed = runner.seed().value_or(1u);
  rt::Player p(wholeGame(), po);
  p.start();
  each(p);
  for (;;) {
    long long frames = runner.runUntilWait(p);
    if (frames == 0 && runner.done()) break;
    for (long long i = 0; i < frames; ++i) {
      p.step();
      each(p);
    }
  }
}

// Builds without optimisation or with the sanitizers look at fewer frames:
// the same paths, at a tenth of the cost.
#if defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__)
constexpr int kStride = 16;
#else
constexpr int kStride = 320;
#endif
// Frames drawn through the cache before each frame compared: enough for a
// drawing to be seen again, pictured and copied, and to borrow a phase.
constexpr int kRun = 4;

TEST(PictureCache, WholeGameFramesMatchTheVectorsAtBothSizes) {
  const std::string art = std::string(MURKVALE_ASSETS) + "/art";
  struct Size {
    int w, h;
    std::unique_ptr<Pair> renderers;
    std::unique_ptr<Screen> cached, exact;
    double worstShare = 0;
    long worstFrame = -1, compared = 0;
  };
  Size sizes[] = {{550, 450}, {1920, 1080}};
  for (Size& z : sizes) {
    z.renderers = std::make_unique<Pair>(wholeGame(), art);
    z.cached = std::make_unique<Screen>(z.w, z.h);
    z.exact = std::make_unique<Screen>(z.w, z.h);
  }
  long frame = 0, compared = 0;
  int screen = -1;
  std::set<int> screens, screensCompared;
  playScript(std::string(MURKVALE_SCENARIOS) + "/whole_game.txt", [&](rt::Player& p) {
    const long n = frame++;
    const int now = p.root().currentFrame();
    const bool newScreen = now != screen;
    screen = now;
    screens.insert(now);
    // The quality steps every stretch of frames, as the Q key would, so
    // that the caches meet each drawing and text at every level.
    const int q = int(n / kStride % 3);
    const bool inRun = n % kStride >= kStride - kRun || n % kStride == 0;
    const bool sample = n % kStride == 0 || newScreen;
    for (Size& z : sizes) {
      if (!inRun && !sample) continue;
      // Full HD compares every third sample: its exact frames cost most.
      const bool compareHere = sample && (z.w == 550 || n % (3 * kStride) == 0 || newScreen);
      z.renderers->setQuality(q);
      z.cached->draw(z.renderers->cached, p);
      // The window's spare time after the frame.
      z.renderers->cached.prepare(p, 5);
      if (!compareHere) continue;
      ++z.compared;
      z.exact->draw(z.renderers->exact, p);
      const Diff d = compare(*z.cached, *z.exact);
      if (d.share > z.worstShare) z.worstShare = d.share, z.worstFrame = n;
      if (d.share > kShare) {
        const std::string base = testing::TempDir() + "picture_cache_" + std::to_string(z.w) + "_" + std::to_string(n);
        z.cached->save(base + "_cached.png");
        z.exact->save(base + "_exact.png");
        ADD_FAILURE() << "frame " << n << " (screen " << now << ", quality " << q << ") at " << z.w << "x" << z.h
                      << ": " << d.over << " pixels off by more than " << kLevels << " (worst " << d.worst
                      << "), pictures in " << base << "_*.png";
      }
    }
    if (sample) {
      ++compared;
      screensCompared.insert(now);
    }
  });
  if (kStride == 16) {
    EXPECT_GE(sizes[0].compared + sizes[1].compared, 1000);
  }
  EXPECT_EQ(screensCompared, screens) << "every screen compared";
  for (Size& z : sizes)
    std::printf("%dx%d: %ld frames compared, worst %.3f %% of pixels at frame %ld\n", z.w, z.h, z.compared,
                100 * z.worstShare, z.worstFrame);
}

// Drawings under random matrices: the stage itself under a random one
// (scaled, skewed, mirrored, turned, at sub-pixel offsets), each drawing
// under its own (scale, turn, mirror, alpha, tint), over a backdrop too big
// to keep whole, with a text. Each matrix is held three frames, so that its
// pictures are made and copied, then each of its six components alone is
// nudged for two frames: a cache that tells them apart by less than all six
// serves the old picture. Then it moves by whole pixels, where the same
// pictures serve but the backdrop's part kept does not. Every round steps
// the quality, which the text's layout must follow.
TEST(PictureCache, RandomMatricesMatchTheVectors) {
  const std::string art = std::string(MURKVALE_TESTS_DIR) + "/fixtures/render";
  rt::Library lib;
  auto& root = lib.clip("_root", 1);
  const char* drawings[] = {"disc", "halves", "overlap", "ghost", "square"};
  for (const char* d : drawings) lib.drawing(d, d);
  // Under the rest, a backdrop far bigger than the stage: kept as its part
  // in the stage.
  lib.drawing("backdrop", "backdrop");
  rt::Placement under;
  under.depth = 100;
  under.name = "under";
  under.symbol = "backdrop";
  under.tf.xscale = under.tf.yscale = 700;
  under.tf.x = -300, under.tf.y = -200;
  root.place(under);
  rt::TextStyle st;
  st.size = 32;
  st.color = 0x3050f0;
  lib.text("label", rt::Rect::of(0, 220, 0, 24), "Quality 123 ~ Murk", st);
  constexpr int kPlaced = 12;
  for (int i = 0; i <= kPlaced; ++i) {
    rt::Placement pl;
    pl.depth = i + 101;
    pl.name = "d" + std::to_string(i);
    pl.symbol = i == kPlaced ? "label" : drawings[i % 5];
    root.place(pl);
  }
  rt::Player p(lib, rt::PlayerOptions{});
  p.start();
  std::mt19937 rng(24);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  Pair r(lib, art);
  long failures = 0, frames = 0;
  Screen cached(550, 450), exact(550, 450);
  auto drawUnder = [&](const cairo_matrix_t& m, const std::string& what) {
    for (Screen* s : {&cached, &exact}) {
      cairo_t* cr = cairo_create(s->img());
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      cairo_set_matrix(cr, &m);
      cairo_rectangle(cr, 0, 0, rt::Player::kStageW, rt::Player::kStageH);
      cairo_clip(cr);
      (s == &cached ? r.cached : r.exact).draw(p, cr, 1);
      cairo_destroy(cr);
      cairo_surface_flush(s->img());
    }
    r.cached.prepare(p, 5);
    ++frames;
    const Diff d = compare(cached, exact);
    if (std::getenv("MURKVALE_PICTURE_SHARES")) std::printf("%s: %.3f %%\n", what.c_str(), 100 * d.share);
    if (d.share > kShare && failures++ < 3) {
      const std::string base = testing::TempDir() + "picture_random_" + std::to_string(frames);
      cached.save(base + "_cached.png");
      exact.save(base + "_exact.png");
      ADD_FAILURE() << what << ": " << d.over << " pixels off (worst " << d.worst << "), pictures in " << base
                    << "_*.png";
    }
  };
  for (int round = 0; round < 12; ++round) {
    for (int i = 0; i < kPlaced; ++i) {
      rt::Ref d = p.root().child("d" + std::to_string(i));
      const double xs = uni(60, 200) * (uni(0, 1) < 0.3 ? -1 : 1);
      d.set("_x", rt::Value(uni(40, 510)));
      d.set("_y", rt::Value(uni(40, 410)));
      d.set("_xscale", rt::Value(xs));
      d.set("_yscale", rt::Value(uni(60, 200)));
      d.set("_rotation", rt::Value(uni(0, 1) < 0.5 ? uni(-180, 180) : 0));
      d.set("_alpha", rt::Value(uni(0, 1) < 0.3 ? uni(30, 90) : 100));
      if (uni(0, 1) < 0.2)
        d.setRGB(uint32_t(rng()));
      else if (d.raw())
        d.raw()->tint = -1;
    }
    p.root().child("d" + std::to_string(kPlaced)).set("_x", rt::Value(uni(20, 300)));
    r.setQuality(round % 3);
    // Mostly near the stage's own size, so that the stage stays on the output.
    const double turn = uni(0, 1) < 0.5 ? uni(-0.3, 0.3) : 0, s = uni(0.7, 1.1);
    cairo_matrix_t m{s * std::cos(turn),
                     s * std::sin(turn),
                     -s * std::sin(turn) + (round % 2 ? uni(-0.2, 0.2) : 0),
                     s * std::cos(turn) * (round % 4 == 3 ? -1 : 1),
                     uni(0, 60) + 0.25 * int(uni(0, 4)),
                     uni(0, 60) + 0.25 * int(uni(0, 4))};
    if (m.yy < 0) m.y0 += 450 * s;
    const std::string name = "round " + std::to_string(round);
    for (int f = 0; f < 3; ++f) drawUnder(m, name);
    const char* parts[] = {"xx", "yx", "xy", "yy", "x0", "y0"};
    for (int k = 0; k < 6; ++k) {
      cairo_matrix_t v = m;
      double* c[] = {&v.xx, &v.yx, &v.xy, &v.yy, &v.x0, &v.y0};
      *c[k] += k < 4 ? 0.06 : 0.25;
      for (int f = 0; f < 2; ++f) drawUnder(v, name + ", " + parts[k] + " nudged");
    }
    // Moved by whole pixels: the same pictures serve, but not the same part
    // of the backdrop.
    cairo_matrix_t moved = m;
    moved.x0 += 37, moved.y0 -= 29;
    for (int f = 0; f < 2; ++f) drawUnder(moved, name + ", moved 37 pixels");
  }
  EXPECT_EQ(failures, 0) << "of " << frames << " frames";
}

// A screenshot is a function of its frame: the same bytes whether it is
// the only one taken or others came before it, at every quality. Frame 8269
// (the flight) once showed a seam when 8172 had been shot first.
TEST(PictureScreenshot, AFrameGivesTheSameFileWhateverWasShotBefore) {
  const std::string art = std::string(MURKVALE_ASSETS) + "/art";
  // Its own names: other runs on the machine shoot the same frames at once.
  const std::string dir = testing::TempDir() + "picture_shot_" + std::to_string(::getpid()) + "_";
  auto shoot = [&](rt::Player& p, const std::string& name, int q) {
    const std::string path = dir + name + "_q" + std::to_string(q) + ".png";
    std::string why;
    EXPECT_TRUE(render::writeScreenshot(wholeGame(), p, art, path, why, render::Style{q})) << why;
    return path;
  };
  std::vector<std::string> after, alone;
  long frame = 0;
  playScript(std::string(MURKVALE_SCENARIOS) + "/whole_game.txt", [&](rt::Player& p) {
    const long n = frame++;
    for (int q = 0; q < 3; ++q) {
      if (n == 2600 || n == 8172) shoot(p, "before_" + std::to_string(n), q);
      if (n == 8269) after.push_back(shoot(p, "after", q));
    }
  });
  frame = 0;
  playScript(std::string(MURKVALE_SCENARIOS) + "/whole_game.txt", [&](rt::Player& p) {
    if (frame++ == 8269)
      for (int q = 0; q < 3; ++q) alone.push_back(shoot(p, "alone", q));
  });
  ASSERT_EQ(after.size(), 3u);
  ASSERT_EQ(alone.size(), 3u);
  for (int q = 0; q < 3; ++q) {
    EXPECT_FALSE(readFile(alone[size_t(q)]).empty());
    EXPECT_EQ(readFile(after[size_t(q)]), readFile(alone[size_t(q)])) << "quality " << q;
  }
  EXPECT_NE(readFile(alone[0]), readFile(alone[2])) << "the quality shows";
}

}  // namespace
