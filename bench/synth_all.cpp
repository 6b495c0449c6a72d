// How long the synthesiser takes to render every sound of the game, and the
// long themes one by one (they dominate and are what the audio device's
// background worker spends its time on).
#include <benchmark/benchmark.h>

#include "runtime/synth/synth.h"

namespace {

const std::string kDir = MURKVALE_SOURCE_ASSETS "/sound";

void BM_RenderAll(benchmark::State& state) {
  std::vector<synth::Info> all;
  std::string err;
  if (!synth::list(kDir, all, err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    seconds = 0;
    for (auto& i : all) {
      synth::Pcm pcm;
      if (!synth::render(kDir, i.linkage, pcm, err)) {
        state.SkipWithError(err.c_str());
        return;
      }
      seconds += pcm.seconds();
      benchmark::DoNotOptimize(pcm.samples.data());
    }
  }
  state.counters["sounds"] = double(all.size());
  state.counters["audio_s"] = seconds;
}
BENCHMARK(BM_RenderAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RenderOne(benchmark::State& state, const char* linkage) {
  std::string err;
  for (auto _ : state) {
    synth::Pcm pcm;
    if (!synth::render(kDir, linkage, pcm, err)) {
      state.SkipWithError(err.c_str());
      return;
    }
    benchmark::DoNotOptimize(pcm.samples.data());
  }
}
BENCHMARK_CAPTURE(BM_RenderOne, mdm, "mdm")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_RenderOne, stageTheme, "stageTheme")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_RenderOne, flightTheme, "flightTheme")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_RenderOne, smb3_jump, "smb3_jump")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderOne, bang, "bang")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
