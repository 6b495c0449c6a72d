// The busiest frame we expect, drawn by the renderer: about 150 drawings
// (some rotated, some translucent, a few translucent groups), three
// full-stage overlays and eight labels, four of them Persian. Drawn at the
// stage's own size and letterboxed into a 1920 x 1080 screen.
//
// MURKVALE_BENCH_PNG=/tmp/frame writes a frame of each case (suffixed with
// its name and .png) so the picture can be looked at.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "runtime/player.h"
#include "runtime/render/render.h"

namespace {

// Written out so GCC 12 does not warn falsely about "literal" + std::string.
std::string named(const char* prefix, int n) {
  std::string s = prefix;
  s += std::to_string(n);
  return s;
}

const std::string kArt = std::string(MURKVALE_SOURCE_ASSETS) + "/../tests/fixtures/render";

rt::Placement at(const std::string& sym, int depth, double x, double y, double scale = 100, double rot = 0,
                 double alpha = 100) {
  rt::Placement p;
  p.depth = depth;
  p.name = named("n", depth);
  p.symbol = sym;
  p.tf.x = x, p.tf.y = y, p.tf.xscale = p.tf.yscale = scale, p.tf.rotation = rot, p.tf.alpha = alpha;
  return p;
}

struct Busy {
  rt::Library lib;
  std::unique_ptr<rt::Player> player;
  render::Renderer renderer;
  std::vector<rt::Ref> movers;
  int drawings = 0;

  Busy() {
    for (const char* d : {"critter", "block", "tree", "spark", "sky", "fog", "border"})
      lib.drawing(std::string("b.") + d, std::string("bench_") + d);
    auto& swarm = lib.clip("b.swarm");
    swarm.place(at("b.critter", 1, 0, 0));
    swarm.place(at("b.critter", 2, 18, 6));
    swarm.place(at("b.critter", 3, 36, 0));
    rt::TextStyle latin;
    latin.size = 16;
    latin.color = 0xf0e6c0;
    latin.bold = true;
    rt::TextStyle persian = latin;
    persian.rtl = true;
    persian.align = rt::Align::Right;
    persian.size = 18;
    lib.text("b.l0", rt::Rect::of(0, 160, 0, 24), "SCORE 0012500", latin);
    lib.text("b.l1", rt::Rect::of(0, 120, 0, 24), "LIVES 3", latin);
    lib.text("b.l2", rt::Rect::of(0, 160, 0, 24), "STAGE 4", latin);
    lib.text("b.l3", rt::Rect::of(0, 200, 0, 24), "TIME 01:42", latin);
    lib.text("b.l4", rt::Rect::of(0, 200, 0, 28), "امتیاز شما", persian);
    lib.text("b.l5", rt::Rect::of(0, 200, 0, 28), "مرحله چهارم", persian);
    lib.text("b.l6", rt::Rect::of(0, 200, 0, 28), "جان‌ها: سه", persian);
    lib.text("b.l7", rt::Rect::of(0, 260, 0, 28), "باتلاق شب تاریک است", persian);

    auto& root = lib.clip("_root", 1);
    int depth = 1;
    uint32_t seed = 12345;
    auto rnd = [&](int n) {
      seed = seed * 1103515245u + 12345u;
      return int((seed >> 8) % uint32_t(n));
    };
    root.place(at("b.sky", depth++, 0, 0));
    ++drawings;
    for (int i = 0; i < 20; ++i, ++drawings)
      root.place(at("b.tree", depth++, 15 + i * 28, 340 + rnd(20), 80 + rnd(40)));
    for (int i = 0; i < 50; ++i, ++drawings)
      root.place(at("b.block", depth++, 20 + (i % 13) * 40, 260 + (i / 13) * 40));
    int firstMover = depth;
    for (int i = 0; i < 45; ++i, ++drawings) {
      double rot = i % 3 == 0 ? rnd(360) : 0;
      double alpha = i % 4 == 1 ? 60 : 100;
      root.place(at("b.critter", depth++, 30 + rnd(490), 60 + rnd(300), 70 + rnd(60), rot, alpha));
    }
    for (int i = 0; i < 5; ++i, drawings += 3)
      root.place(at("b.swarm", depth++, 40 + i * 100, 120 + rnd(80), 100, 0, 50));
    for (int i = 0; i < 20; ++i, ++drawings)
      root.place(at("b.spark", depth++, rnd(550), rnd(450), 100, rnd(90), i % 2 ? 70 : 100));
    int lastMover = depth;
    root.place(at("b.fog", depth++, 0, 0));
    ++drawings;
    const double lx[8] = {20, 200, 20, 330, 330, 330, 20, 260}, ly[8] = {16, 16, 410, 410, 40, 70, 60, 100};
    for (int i = 0; i < 8; ++i) root.place(at(named("b.l", i), depth++, lx[i], ly[i]));
    root.place(at("b.border", depth++, 0, 0));
    ++drawings;

    player = std::make_unique<rt::Player>(lib, rt::PlayerOptions{});
    player->start();
    std::string err;
    if (!renderer.load(lib, kArt, err)) {
      std::fprintf(stderr, "bench_render_frame: %s\n", err.c_str());
      std::exit(1);
    }
    for (int d = firstMover; d < lastMover; ++d) movers.push_back(player->root().find(named("n", d)));
  }

  // Everything that lives moves a little, as in play; with spin, a third
  // of it also turns every frame (far more than the game ever spins).
  void move(int frame, bool spin) {
    for (size_t i = 0; i < movers.size(); ++i) {
      rt::Ref& r = movers[i];
      r.set("_x", rt::Value(r.get("_x").num() + ((frame + int(i)) % 7 - 3) * 0.37));
      r.set("_y", rt::Value(r.get("_y").num() + ((frame + int(i)) % 5 - 2) * 0.29));
      bool spark = i >= movers.size() - 20;
      if (spark || (spin && i % 3 == 0)) r.set("_rotation", rt::Value(r.get("_rotation").num() + 3));
    }
  }
};

Busy& busy() {
  static Busy b;
  return b;
}

enum Motion { Still, Moving, Spinning };

// The measured frames only, by name, for
// valgrind --tool=callgrind --toggle-collect='*steadyFrame*'.
template <class F>
__attribute__((noinline)) void steadyFrame(F& f) {
  f();
}

void frame(benchmark::State& state, int w, int h, const char* quality, Motion motion) {
  Busy& b = busy();
  b.player->setQuality(quality);
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(img);
  // Letterboxed: the stage as large as fits, centred.
  double s = std::min(double(w) / rt::Player::kStageW, double(h) / rt::Player::kStageH);
  double ox = (w - s * rt::Player::kStageW) / 2, oy = (h - s * rt::Player::kStageH) / 2;
  int n = 0;
  auto one = [&] {
    cairo_identity_matrix(cr);
    cairo_reset_clip(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_translate(cr, ox, oy);
    cairo_scale(cr, s, s);
    cairo_rectangle(cr, 0, 0, rt::Player::kStageW, rt::Player::kStageH);
    cairo_clip(cr);
    if (motion != Still) b.move(n, motion == Spinning);
    b.renderer.draw(*b.player, cr, s);
    cairo_surface_flush(img);
    ++n;
  };
  // The first sight of a drawing is drawn as vectors, the second makes its
  // picture; from the third frame on a still scene is what a held screen costs.
  one();
  one();
  if (const char* png = std::getenv("MURKVALE_BENCH_PNG")) {
    std::string name = std::string(png) + "." + std::to_string(w) + "x" + std::to_string(h) + "." + quality +
                       (motion == Moving     ? ".moving"
                        : motion == Spinning ? ".spinning"
                                             : "") +
                       ".png";
    cairo_surface_write_to_png(img, name.c_str());
  }
  for (auto _ : state) {
    steadyFrame(one);
    benchmark::ClobberMemory();
  }
  state.counters["drawings"] = b.drawings;
  cairo_destroy(cr);
  cairo_surface_destroy(img);
}

}  // namespace

BENCHMARK_CAPTURE(frame, stage_BEST, 550, 450, "BEST", Still)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, stage_MEDIUM, 550, 450, "MEDIUM", Still)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, stage_LOW, 550, 450, "LOW", Still)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, stage_BEST_moving, 550, 450, "BEST", Moving)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, stage_BEST_spinning, 550, 450, "BEST", Spinning)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, fullhd_BEST, 1920, 1080, "BEST", Still)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, fullhd_BEST_moving, 1920, 1080, "BEST", Moving)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, fullhd_BEST_spinning, 1920, 1080, "BEST", Spinning)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, fullhd_LOW, 1920, 1080, "LOW", Still)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
