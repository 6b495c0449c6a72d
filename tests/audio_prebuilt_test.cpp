// Long music comes from the files the build prebuilds (sound/LINKAGE.ogg
// beside the program): what the device plays has the definition's length
// and sounds like the synthesiser's own render; a missing, broken or stale
// file falls back to synthesis; and music from a file is never held decoded.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "runtime/desktop/audio_sdl.h"
#include "runtime/desktop/limiter.h"
#include "runtime/synth/synth.h"
#include "tests/support/wait.h"

namespace fs = std::filesystem;

#if defined(__SANITIZE_THREAD__)
#define MURKVALE_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MURKVALE_TSAN 1
#endif
#endif

namespace {

const std::string kSounds = MURKVALE_ASSETS "/sound";
const fs::path kBuilt = fs::path(MURKVALE_BUILD_DIR) / "sound";

using testsupport::within;

// Copies of the chunks on playing channels, taken while the device's worker
// starts nothing.
std::vector<Mix_Chunk> playingChunks(const desktop::SdlAudio& audio) {
  std::vector<Mix_Chunk> out;
  audio.eachPlaying([&](const Mix_Chunk& c) { out.push_back(c); });
  return out;
}

// What the device mixes, from the buffer in which a channel first plays:
// that buffer holds the sound from its very first frame.
struct Tap {
  std::mutex mu;
  std::vector<int16_t> got;
  size_t want = 0;
  static void mixed(void* self, Uint8* stream, int len) {
    Tap& t = *static_cast<Tap*>(self);
    std::lock_guard<std::mutex> lock(t.mu);
    if (t.got.empty() && Mix_Playing(-1) == 0) return;
    const auto* s = reinterpret_cast<const int16_t*>(stream);
    const size_t n = std::min(size_t(len) / 2, t.want - t.got.size());
    t.got.insert(t.got.end(), s, s + n);
  }
  explicit Tap(size_t samples) : want(samples) { Mix_SetPostMix(mixed, this); }
  ~Tap() { Mix_SetPostMix(nullptr, nullptr); }
  bool full() {
    std::lock_guard<std::mutex> lock(mu);
    return got.size() >= want;
  }
};

// Samples as the mixer sets them down at a voice's level, and the limiter
// makes them up (a single sound stays under its ceiling).
std::vector<int16_t> atVoiceLevel(const int16_t* s, size_t n) {
  std::vector<int16_t> out(n);
  for (size_t i = 0; i < n; ++i)
    out[i] =
        int16_t(std::lround(int(s[i]) * desktop::Limiter::kVoiceLevel / MIX_MAX_VOLUME * desktop::Limiter::kMakeup));
  return out;
}

int deviceFrameBytes(int* freq = nullptr) {
  int f = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&f, &format, &channels);
  if (freq) *freq = f;
  return channels * int(SDL_AUDIO_BITSIZE(format) / 8);
}

// Signal to error ratio in dB of b against the reference a.
double snr(const int16_t* a, const int16_t* b, size_t n) {
  double sig = 0, err = 0;
  for (size_t i = 0; i < n; ++i) {
    sig += double(a[i]) * a[i];
    err += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  }
  return err == 0 ? 1e9 : 10 * std::log10(sig / err);
}

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<synth::Info> longSounds() {
  std::vector<synth::Info> all, out;
  std::string err;
  EXPECT_TRUE(synth::list(kSounds, all, err)) << err;
  for (auto& i : all)
    if (i.external.empty() && i.length > synth::kLongSeconds) out.push_back(i);
  return out;
}

class Prebuilt : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(fs::exists(kBuilt / "flightTheme.ogg")) << "build the music target first";
    dir_ = fs::temp_directory_path() / ("audio_prebuilt_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("MURKVALE_PREBUILT_SOUNDS");
    fs::remove_all(dir_);
  }
  // Points the device at a folder of our own instead of the build's.
  void useFolder(const fs::path& d) { setenv("MURKVALE_PREBUILT_SOUNDS", d.c_str(), 1); }
  fs::path dir_;
};

TEST_F(Prebuilt, TheBuildWroteEveryLongSoundFromItsDefinition) {
  const auto longs = longSounds();
  ASSERT_GE(longs.size(), 4u);  // mdm, stageTheme, flightTheme, boss at least
  for (const auto& info : longs) {
    SCOPED_TRACE(info.linkage);
    const fs::path file = kBuilt / (info.linkage + ".ogg");
    OggVorbis_File vf;
    ASSERT_EQ(ov_fopen(file.c_str(), &vf), 0);
    const vorbis_info* vi = ov_info(&vf, -1);
    EXPECT_EQ(vi->rate, info.rate);
    EXPECT_EQ(vi->channels, info.channels);
    EXPECT_EQ(ov_pcm_total(&vf, -1), info.frames());
    // Decoded, it is the synthesiser's render up to the codec's error.
    std::vector<int16_t> got;
    char buf[8192];
    int section = 0;
    for (long n; (n = ov_read(&vf, buf, sizeof buf, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section)) > 0;)
      got.insert(got.end(), reinterpret_cast<int16_t*>(buf), reinterpret_cast<int16_t*>(buf + n));
    ov_clear(&vf);
    synth::Pcm pcm;
    std::string err;
    ASSERT_TRUE(synth::render(kSounds, info.linkage, pcm, err)) << err;
    ASSERT_EQ(got.size(), pcm.samples.size());
    EXPECT_GT(snr(pcm.samples.data(), got.data(), got.size()), 30.0);
  }
  // Short sounds are synthesised while the game runs: no file for them.
  for (const auto& e : fs::directory_iterator(kBuilt)) {
    synth::Info info;
    std::string err;
    ASSERT_TRUE(synth::info(kSounds, e.path().stem().string(), info, err)) << e.path();
    EXPECT_GT(info.length, synth::kLongSeconds) << e.path();
    EXPECT_EQ(e.path().extension(), ".ogg");
  }
}

// The mean of every channel of a file, in parts of full scale.
std::vector<double> channelMeans(const fs::path& file) {
  OggVorbis_File vf;
  if (ov_fopen(file.c_str(), &vf) != 0) return {};
  const int ch = ov_info(&vf, -1)->channels;
  std::vector<double> sum(size_t(ch), 0.0);
  int64_t frames = 0;
  float** pcm = nullptr;
  int section = 0;
  for (long n; (n = ov_read_float(&vf, &pcm, 4096, &section)) > 0; frames += n)
    for (int c = 0; c < ch; ++c)
      for (long i = 0; i < n; ++i) sum[size_t(c)] += pcm[c][i];
  ov_clear(&vf);
  for (double& s : sum) s /= double(std::max<int64_t>(frames, 1));
  return sum;
}

TEST_F(Prebuilt, EveryMusicFileIsCentredOnZero) {
  std::vector<fs::path> files = {kBuilt.parent_path() / "Music02.swf", kBuilt.parent_path() / "Music03.swf"};
  for (const auto& info : longSounds()) files.push_back(kBuilt / (info.linkage + ".ogg"));
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::vector<double> means = channelMeans(file);
    ASSERT_FALSE(means.empty()) << "cannot decode it";
    for (double m : means) EXPECT_NEAR(m, 0.0, 0.002);
  }
}

TEST_F(Prebuilt, PlayedLongMusicHasTheDefinitionsLength) {
  desktop::SdlAudio audio(kSounds);
  std::string why;
  ASSERT_TRUE(audio.open(why)) << why;
  int freq = 0;
  const int frameBytes = deviceFrameBytes(&freq);
  for (const auto& info : longSounds()) {
    SCOPED_TRACE(info.linkage);
    ASSERT_GT(audio.start(info.linkage, 0, 2), 0);
    ASSERT_TRUE(within(30, [&] { return !playingChunks(audio).empty(); }));
    auto chunks = playingChunks(audio);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_NEAR(double(chunks[0].alen / frameBytes), info.length * freq, 1.0);
    audio.stopAll();
  }
}

// Which file stands in for the title music's mdm.ogg (the quickest of the
// long sounds at the device's own format to synthesise), and whether the
// device should use it (true) or synthesise the sound instead.
struct FileCase {
  const char* name;
  std::function<void(const fs::path&)> make;
  bool used;
  bool complains;
};

TEST_F(Prebuilt, MissingOrBrokenFilesFallBackToSynthesis) {
  const std::string good = slurp(kBuilt / "mdm.ogg");
  ASSERT_GT(good.size(), 100000u);
  auto write = [](const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; };
  const FileCase cases[] = {
      {"the build's file", [&](const fs::path& p) { write(p, good); }, true, false},
      {"no file", [](const fs::path&) {}, false, false},
      {"an empty file", [&](const fs::path& p) { write(p, ""); }, false, true},
      {"not Ogg at all", [&](const fs::path& p) { write(p, "OggS but not really, just text"); }, false, true},
      {"cut in half", [&](const fs::path& p) { write(p, good.substr(0, good.size() / 2)); }, false, true},
      {"damaged in the middle",
       [&](const fs::path& p) {
         std::string bad = good;
         for (size_t i = bad.size() / 2; i < bad.size() / 2 + 64; ++i) bad[i] = char(~bad[i]);
         write(p, bad);
       },
       false, true},
      // Made from another definition: what a stale build would leave.
      {"another sound's file", [&](const fs::path& p) { write(p, slurp(kBuilt / "boss.ogg")); }, false, true},
  };
  synth::Pcm pcm;
  std::string err;
  ASSERT_TRUE(synth::render(kSounds, "mdm", pcm, err)) << err;
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path d = dir_ / c.name;
    fs::create_directories(d);
    // The other long sounds as built, so only this one is in question.
    for (const auto& e : fs::directory_iterator(kBuilt))
      if (e.path().stem() != "mdm") fs::copy_file(e.path(), d / e.path().filename());
    c.make(d / "mdm.ogg");
    useFolder(d);
    ::testing::internal::CaptureStderr();
    std::vector<int16_t> heard;
    bool resident = false;
    {
      desktop::SdlAudio audio(kSounds);
      std::string why;
      ASSERT_TRUE(audio.open(why)) << why;
      // Half a second of what the device mixes, from the sound's start.
      Tap tap(44100);
      ASSERT_GT(audio.start("mdm", 0, 1), 0);
      ASSERT_TRUE(within(60, [&] { return !playingChunks(audio).empty(); }));
      ASSERT_TRUE(within(10, [&] { return tap.full(); }));
      auto chunks = playingChunks(audio);
      ASSERT_EQ(chunks.size(), 1u);
      // Whole length either way; a synthesised sound is held decoded, one
      // from its file is not (its chunk is silence that its stream covers).
      EXPECT_EQ(chunks[0].alen, pcm.samples.size() * 2);
      resident = std::any_of(chunks[0].abuf, chunks[0].abuf + chunks[0].alen, [](Uint8 b) { return b != 0; });
      std::lock_guard<std::mutex> lock(tap.mu);
      heard = tap.got;
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(resident, !c.used);
    // The dummy device runs at the definition's own format, so synthesis
    // gives the render's very samples and the file something close to it.
    ASSERT_EQ(heard.size(), 44100u);
    const std::vector<int16_t> want = atVoiceLevel(pcm.samples.data(), heard.size());
    const bool same = std::equal(want.begin(), want.end(), heard.begin(),
                                 [](int16_t a, int16_t b) { return std::abs(int(a) - int(b)) <= 1; });
    EXPECT_EQ(same, !c.used);
    EXPECT_GT(snr(want.data(), heard.data(), want.size()), 30.0);
    if (c.complains) {
      EXPECT_NE(said.find("mdm.ogg"), std::string::npos) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    } else {
      EXPECT_EQ(said, "");
    }
  }
}

// Resident memory of this process in kB.
long residentKb() {
  std::ifstream f("/proc/self/status");
  for (std::string line; std::getline(f, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

TEST_F(Prebuilt, LongMusicPlaysFromItsFilesAllAtOnceWithoutBeingHeldDecoded) {
  desktop::SdlAudio audio(kSounds);
  std::string why;
  ASSERT_TRUE(audio.open(why)) << why;
  int freq = 0;
  const int frameBytes = deviceFrameBytes(&freq);
  const auto longs = longSounds();
  // Every file checked, so that what follows plays at once.
  for (const auto& info : longs) {
    ASSERT_GT(audio.start(info.linkage, 0, 1), 0);
    ASSERT_TRUE(within(30, [&] { return !playingChunks(audio).empty(); })) << info.linkage;
    audio.stopAll();
  }
  const long before = residentKb();
  double seconds = 0;
  for (const auto& info : longs) {
    EXPECT_GT(audio.start(info.linkage, 0, 65535), 0) << info.linkage;
    EXPECT_GT(audio.start(info.linkage, info.length / 2, 1), 0) << info.linkage;  // and its second half
    seconds += info.length;
  }
  ASSERT_EQ(playingChunks(audio).size(), 2 * longs.size());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(playingChunks(audio).size(), 2 * longs.size());
  double playing = 0;
  for (const Mix_Chunk& c : playingChunks(audio)) {
    playing += double(c.alen) / frameBytes / freq;
    // Nothing decoded behind any of them: reading the silence costs nothing.
    EXPECT_TRUE(std::all_of(c.abuf, c.abuf + c.alen, [](Uint8 b) { return b == 0; }));
  }
  // The whole pieces, and the tails of the ones started part-way in.
  EXPECT_NEAR(playing, 1.5 * seconds, 0.01);
  // A stream costs its decoder's state, under 1.5 MB; decoded, this much
  // music would take 176 kB a second of it.
  const double decodedKb = 176.4 * 1.5 * seconds;
#if !defined(__SANITIZE_ADDRESS__) && !defined(MURKVALE_TSAN)
  // The sanitisers keep shadows (and the address sanitiser's allocator a
  // quarantine) of their own, so resident memory says nothing about the
  // player there.
  EXPECT_LT(double(residentKb() - before), 1500.0 * double(2 * longs.size())) << "of " << decodedKb << " kB decoded";
#else
  (void)before;
  (void)decodedKb;
#endif
  audio.stopAll();
  EXPECT_TRUE(playingChunks(audio).empty());
}

}  // namespace

namespace {

TEST_F(Prebuilt, ClosingWhileMusicIsStillDecodedIsSafe) {
  // Closing while the flight theme streams, at any moment of it, halts it
  // before its stream goes.
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    desktop::SdlAudio audio(kSounds);
    std::string why;
    ASSERT_TRUE(audio.open(why)) << why;
    ASSERT_GT(audio.start("flightTheme", 0, 65535), 0);
    ASSERT_TRUE(within(30, [&] { return !playingChunks(audio).empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * i));
  }
}

}  // namespace
