// Frames drawn by the renderer, at the stage's own size and letterboxed
// into a 1920 x 1080 screen. The real cases are the busiest stretches of
// the game itself (real/...), played on frame by frame so that what turns
// turns; the synthetic one is about 150 drawings (some rotated, some
// translucent, a few translucent groups), three full-stage overlays and
// eight labels, four of them Persian.
//
// MURKVALE_BENCH_PNG=/tmp/frame writes a frame of each case (suffixed with
// its name and .png) so the picture can be looked at.
//
// bench_render_frame --replay FILE [--csv OUT] [--no-draw | --stage-only |
// --fullhd-only | --uhd-only | --no-uhd] [--frames A-B] [--helpers N] plays
// an automation script and draws every frame at the stage's size, full HD
// and 4K (or one, or all but 4K, or none to time the cycles alone; or only
// the frames A to B, to profile one stretch; with N threads sharing the big
// copies), then names the slowest frames, so that the worst of the real
// game can be found and added here. Frame 0 is the picture the window puts
// up at start-up, before the first cycle. The CSV has each frame's draw
// and spare time and the pictures kept after it at each size.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/real.h"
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

// A target of w x h with the stage letterboxed into it, as the window draws.
struct Screen {
  cairo_surface_t* img;
  explicit Screen(int w, int h) : img(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h)) {
    // Touched once now, outside the frames timed: a window's buffer is made
    // once for its size, and the first touch of a fresh full HD one costs
    // the system about 10 ms of page faults that no drawing can save.
    cairo_t* cr = cairo_create(img);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  ~Screen() { cairo_surface_destroy(img); }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  void draw(render::Renderer& r, rt::Player& p) { render::drawLetterboxed(r, p, img); }
};

void frame(benchmark::State& state, int w, int h, const char* quality, Motion motion) {
  Busy& b = busy();
  b.player->setQuality(quality);
  Screen screen(w, h);
  int n = 0;
  auto one = [&] {
    if (motion != Still) b.move(n, motion == Spinning);
    screen.draw(b.renderer, *b.player);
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
    cairo_surface_write_to_png(screen.img, name.c_str());
  }
  for (auto _ : state) {
    steadyFrame(one);
    benchmark::ClobberMemory();
  }
  state.counters["drawings"] = b.drawings;
}

// Threads sharing a frame's big copies (--helpers N); the renderer's own
// choice when negative.
int helpers = -1;

// One renderer of the real game per output size, as a window has one.
render::Renderer& realRenderer(int w) {
  static std::map<int, std::unique_ptr<render::Renderer>> all;
  auto& r = all[w];
  if (!r) {
    r = std::make_unique<render::Renderer>();
    std::string err;
    if (!r->load(real::library(), real::kArtDir, err)) {
      std::fprintf(stderr, "bench_render_frame: %s\n", err.c_str());
      std::exit(1);
    }
    r->setStyle(render::Style{.quality = 2});
    if (helpers >= 0) r->setHelpers(helpers);
  }
  return *r;
}

// A real stretch: each iteration steps the game one frame (not timed) and
// draws it (timed), so the turning drawings are at new angles every frame.
void realFrame(benchmark::State& state, const real::Case* c, int w, int h) {
  auto p = real::enter(*c);
  render::Renderer& r = realRenderer(w);
  Screen screen(w, h);
  int n = 0;
  auto next = [&] {
    if (c->before) c->before(*p, n);
    p->step();
    ++n;
  };
  next();
  screen.draw(r, *p);
  if (const char* png = std::getenv("MURKVALE_BENCH_PNG")) {
    std::string name = std::string(png) + "." + c->name + "." + std::to_string(w) + "x" + std::to_string(h) + ".png";
    cairo_surface_write_to_png(screen.img, name.c_str());
  }
  double worst = 0;
  for (auto _ : state) {
    next();
    auto t0 = std::chrono::steady_clock::now();
    auto draw = [&] { screen.draw(r, *p); };
    steadyFrame(draw);
    double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    worst = std::max(worst, dt);
    state.SetIterationTime(dt);
  }
  state.counters["worst_ms"] = worst * 1e3;
}

void registerReal() {
  for (const real::Case& c : real::cases()) {
    const std::pair<const char*, std::pair<int, int>> sizes[] = {{"stage_BEST", {550, 450}},
                                                                 {"fullhd_BEST", {1920, 1080}}};
    for (auto& [label, wh] : sizes) {
      std::string name = std::string("real/") + c.name + "/" + label;
      benchmark::RegisterBenchmark(name.c_str(), realFrame, &c, wh.first, wh.second)
          ->UseManualTime()
          ->Iterations(300)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

// --- replay ------------------------------------------------------------------------

constexpr double kFrameMs = 1000.0 / rt::Player::kFps;

// The output sizes a replay draws at: the stage's own, and the stage
// letterboxed into a full HD and a 4K screen.
struct ReplaySize {
  const char* name;  // for the CSV's columns and --only
  int w, h;
};
constexpr ReplaySize kReplaySizes[] = {{"stage", 550, 450}, {"fullhd", 1920, 1080}, {"uhd", 3840, 2160}};
constexpr size_t kSizes = std::size(kReplaySizes);

struct FrameTimes {
  long long frame;
  int screen;  // the main timeline's frame
  double cycleUs;
  double ms[kSizes] = {};
  double spareMs[kSizes] = {};    // picturing what the next frame brings, after it
  double pictureMb[kSizes] = {};  // the pictures kept once it is drawn and prepared
};

int replay(const std::string& file, const std::string& csv, const bool (&drawAt)[kSizes], long long from,
           long long to) {
  std::string text, err;
  if (!app::readScriptFile(file, text, err)) {
    std::fprintf(stderr, "bench_render_frame: %s\n", err.c_str());
    return 2;
  }
  auto cmds = app::parseScript(text, file, err);
  if (!cmds) {
    std::fprintf(stderr, "bench_render_frame: %s\n", err.c_str());
    return 2;
  }
  const rt::Library& lib = real::library();
  std::ostringstream out, errs;
  app::ScriptRunner runner(std::move(*cmds), file, out, errs);
  rt::PlayerOptions po;
  po.seed = runner.seed().value_or(1u);
  rt::Player p(lib, po);
  p.start();
  std::unique_ptr<Screen> screens[kSizes];
  render::Renderer* renderers[kSizes] = {};
  for (size_t k = 0; k < kSizes; ++k)
    if (drawAt[k]) {
      screens[k] = std::make_unique<Screen>(kReplaySizes[k].w, kReplaySizes[k].h);
      renderers[k] = &realRenderer(kReplaySizes[k].w);
    }
  std::vector<FrameTimes> times;
  using clock = std::chrono::steady_clock;
  auto ms = [](clock::time_point a, clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  // Draws the frame the player stands on at each size, as the window
  // presents it, then pictures what the next brings in the frame's spare
  // time, as the window does; timed apart, since it is not the frame's own.
  auto drawFrame = [&](double cycleUs) {
    FrameTimes t{(long long)p.framesDone(), p.root().currentFrame(), cycleUs};
    const bool drawn = t.frame >= from && t.frame <= to;
    for (size_t k = 0; k < kSizes && drawn; ++k) {
      if (!screens[k]) continue;
      auto t1 = clock::now();
      screens[k]->draw(*renderers[k], p);
      auto t2 = clock::now();
      renderers[k]->prepare(p, kFrameMs - ms(t1, t2) - render::kSpareMarginMs);
      t.ms[k] = ms(t1, t2);
      t.spareMs[k] = ms(t2, clock::now());
      t.pictureMb[k] = double(renderers[k]->pictureBytes()) / (1 << 20);
    }
    times.push_back(t);
  };
  // Frame 0 is the start-up picture, drawn before the first cycle.
  drawFrame(0);
  for (;;) {
    long long frames = runner.runUntilWait(p);
    if (frames == 0 && runner.done()) break;
    for (long long i = 0; i < frames; ++i) {
      auto t0 = clock::now();
      p.step();
      drawFrame(ms(t0, clock::now()) * 1e3);
    }
  }
  if (!csv.empty()) {
    std::ofstream f(csv);
    f << "frame,screen,cycle_us";
    for (const ReplaySize& z : kReplaySizes) f << "," << z.name << "_ms";
    for (const ReplaySize& z : kReplaySizes) f << "," << z.name << "_spare_ms";
    for (const ReplaySize& z : kReplaySizes) f << "," << z.name << "_pictures_mb";
    f << "\n";
    for (auto& t : times) {
      f << t.frame << "," << t.screen << "," << t.cycleUs;
      for (double v : t.ms) f << "," << v;
      for (double v : t.spareMs) f << "," << v;
      for (double v : t.pictureMb) f << "," << v;
      f << "\n";
    }
  }
  // The worst of each main-timeline frame, and the worst ten of the largest
  // size drawn.
  size_t largest = 0;
  for (size_t k = 0; k < kSizes; ++k)
    if (drawAt[k]) largest = k;
  std::map<int, FrameTimes> worst;
  FrameTimes all{0, 0, 0};
  for (auto& t : times) {
    FrameTimes& w = worst.try_emplace(t.screen, FrameTimes{t.frame, t.screen, 0}).first->second;
    if (t.ms[largest] > w.ms[largest]) w.frame = t.frame;
    for (FrameTimes* x : {&w, &all}) {
      x->cycleUs = std::max(x->cycleUs, t.cycleUs);
      for (size_t k = 0; k < kSizes; ++k) x->ms[k] = std::max(x->ms[k], t.ms[k]);
      for (size_t k = 0; k < kSizes; ++k) x->pictureMb[k] = std::max(x->pictureMb[k], t.pictureMb[k]);
    }
  }
  std::printf("%d frames of %s\nscreen  worst cycle us", int(times.size()), file.c_str());
  for (const ReplaySize& z : kReplaySizes)
    std::printf("  %9s ms", (std::to_string(z.w) + "x" + std::to_string(z.h)).c_str());
  std::printf("  pictures MB, peak at each  (at frame)\n");
  auto row = [](const FrameTimes& w) {
    std::printf("  %14.1f", w.cycleUs);
    for (double v : w.ms) std::printf("  %12.2f", v);
    std::printf("  ");
    for (double v : w.pictureMb) std::printf(" %5.0f", v);
  };
  for (auto& [screen, w] : worst) {
    std::printf("%6d", screen);
    row(w);
    std::printf("  (%lld)\n", w.frame);
  }
  std::printf("   all");
  row(all);
  std::printf("\n");
  std::sort(times.begin(), times.end(), [&](auto& a, auto& b) { return a.ms[largest] > b.ms[largest]; });
  std::printf("slowest frames at %dx%d:\n", kReplaySizes[largest].w, kReplaySizes[largest].h);
  for (size_t i = 0; i < std::min<size_t>(10, times.size()); ++i)
    std::printf("  @%lld screen %d: %.2f ms (cycle %.1f us)\n", times[i].frame, times[i].screen, times[i].ms[largest],
                times[i].cycleUs);
  return 0;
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

int main(int argc, char** argv) {
  render::mapBigBlocksApart();  // as the window does
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--replay") == 0 && i + 1 < argc) {
      std::string csv;
      bool drawAt[kSizes];
      std::fill(std::begin(drawAt), std::end(drawAt), true);
      long long from = 0, to = 1ll << 62;
      auto only = [&](const char* name) {
        for (size_t k = 0; k < kSizes; ++k) drawAt[k] = std::strcmp(kReplaySizes[k].name, name) == 0;
      };
      for (int j = 1; j < argc; ++j) {
        if (std::strcmp(argv[j], "--frames") == 0 && j + 1 < argc &&
            std::sscanf(argv[j + 1], "%lld-%lld", &from, &to) != 2) {
          std::fprintf(stderr, "bench_render_frame: --frames wants A-B\n");
          return 2;
        }
        if (std::strcmp(argv[j], "--csv") == 0 && j + 1 < argc) csv = argv[j + 1];
        if (std::strcmp(argv[j], "--helpers") == 0 && j + 1 < argc) helpers = std::atoi(argv[j + 1]);
        if (std::strcmp(argv[j], "--no-draw") == 0) only("");
        if (std::strcmp(argv[j], "--stage-only") == 0) only("stage");
        if (std::strcmp(argv[j], "--fullhd-only") == 0) only("fullhd");
        if (std::strcmp(argv[j], "--uhd-only") == 0) only("uhd");
        if (std::strcmp(argv[j], "--no-uhd") == 0) drawAt[kSizes - 1] = false;
      }
      return replay(argv[i + 1], csv, drawAt, from, to);
    }
  registerReal();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
