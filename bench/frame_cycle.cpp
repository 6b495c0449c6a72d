// One frame cycle of the runtime: the busiest stretches of the real game
// (real/...), and 300 synthetic clips whose per-frame handlers read and
// write a few variables by path and run a hit test each.
#include <benchmark/benchmark.h>

#include "bench/real.h"
#include "runtime/player.h"

namespace {

void BM_FrameCycle(benchmark::State& state) {
  const int clips = int(state.range(0));
  rt::Library lib;
  auto& root = lib.clip("_root", 1);
  lib.drawing("Box", "", rt::Rect::of(-10, 10, -10, 10));
  auto& mover = lib.clip("Mover", 4);  // a playing four-frame clip
  mover.place(rt::Placement{.depth = 1, .symbol = "Box", .first = 1, .last = 4});
  rt::Handlers h;
  h.load = [](rt::Ref self) { self.set("sy", self.y()); };
  h.enterFrame = [](rt::Ref self) {
    rt::Ref r = self.root();
    double ang = self.num("ang") + 0.092;
    self.set("ang", ang);
    self.setY(self.num("sy") + 3 * std::cos(ang));
    self.setX(self.x() + r.num("mokhx") * 0.01);
    if (self.hitTest(r.child("hero"))) r.set("enemy", r.num("enemy") - 1);
  };
  root.place(rt::Placement{.depth = 1, .name = "hero", .symbol = "Mover", .tf = {.x = 275, .y = 225}});
  for (int i = 0; i < clips - 1; ++i) {
    // Appended, not "m" + ...: GCC 12 warns falsely about that at -O3.
    std::string name = "m";
    name += std::to_string(i);
    root.place(rt::Placement{.depth = 2 + i,
                             .name = name,
                             .symbol = "Mover",
                             .tf = {.x = double(i % 25) * 22, .y = double(i / 25) * 35},
                             .handlers = h});
  }
  rt::Player p(lib, {});
  p.start();
  p.root().set("mokhx", 5);
  for (auto _ : state) p.step();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameCycle)->Arg(300)->Unit(benchmark::kMicrosecond);

// The game plays on through a real stretch; each iteration is one cycle.
void realCycle(benchmark::State& state, const real::Case* c) {
  auto p = real::enter(*c);
  int n = 0;
  for (auto _ : state) {
    if (c->before) c->before(*p, n);
    p->step();
    ++n;
  }
  state.counters["clips"] = double(p->root().raw()->children.size());
}

}  // namespace

int main(int argc, char** argv) {
  for (const real::Case& c : real::cases())
    if (c.cycles)
      benchmark::RegisterBenchmark((std::string("real/") + c.name).c_str(), realCycle, &c)
          ->Iterations(3000)
          ->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
