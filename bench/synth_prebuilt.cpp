// What the audio device's worker spends on one long theme now that the build
// prebuilds it: decoding its Ogg Vorbis file (sound/LINKAGE.ogg beside this
// program), against synthesising it, the fallback (see synth_all for that).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string prebuiltDir() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string exe = n > 0 ? std::string(buf, size_t(n)) : std::string("./x");
  return exe.substr(0, exe.rfind('/')) + "/sound";
}

void BM_DecodeOne(benchmark::State& state, const char* linkage) {
  const std::string path = prebuiltDir() + "/" + linkage + ".ogg";
  std::vector<char> out;
  for (auto _ : state) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) {
      state.SkipWithError(("cannot decode " + path + " (build the music target)").c_str());
      return;
    }
    const vorbis_info* vi = ov_info(&vf, -1);
    const double bytesPerSecond = double(vi->rate) * vi->channels * 2;
    out.resize(size_t(ov_pcm_total(&vf, -1)) * size_t(vi->channels) * 2);
    size_t at = 0;
    int section = 0;
    for (long n; at < out.size() && (n = ov_read(&vf, out.data() + at, int(std::min<size_t>(out.size() - at, 65536)), 0,
                                                 2, 1, &section)) > 0;)
      at += size_t(n);
    ov_clear(&vf);
    benchmark::DoNotOptimize(out.data());
    state.counters["audio_s"] = double(at) / bytesPerSecond;
  }
}
BENCHMARK_CAPTURE(BM_DecodeOne, mdm, "mdm")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_DecodeOne, stageTheme, "stageTheme")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_DecodeOne, flightTheme, "flightTheme")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
