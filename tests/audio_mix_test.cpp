// The sound of the whole game as a player hears it: the whole-game replay
// played through SDL's disk driver, one game frame for every 1/30 s of
// sound, with nothing at full scale and nothing saturated inside the mix.
// The game steps inside the device's own callback, between two buffers, so
// the recording is the same however fast the machine is.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>

#include "app/automation.h"
#include "app/launch.h"
#include "runtime/desktop/audio_sdl.h"
#include "runtime/synth/synth.h"
#include "tests/support/wait.h"

namespace fs = std::filesystem;

namespace {

using testsupport::within;

class QuitHost : public rt::HostDevice {
 public:
  std::atomic<bool> quit{false};
  void fscommand(const std::string& cmd, const std::string&) override {
    if (cmd == "quit") quit = true;
  }
};

// What the device was given, and the game that gives it.
struct Session {
  rt::Player* player = nullptr;
  app::ScriptRunner* runner = nullptr;
  QuitHost* host = nullptr;
  int rate = 44100, channels = 2;
  long long waiting = 0;  // frames of the current wait still to step
  bool done = false;
  std::mutex mu;
  std::condition_variable finished;

  uint64_t frames = 0;     // of sound, since the replay began
  uint64_t fullScale = 0;  // samples at full scale
  std::vector<uint64_t> fullScaleBySecond;
  std::vector<double> sum;  // per channel, in parts of full scale
  int peak = 0;

  void heard(const int16_t* s, int n) {
    if (sum.empty()) sum.assign(size_t(channels), 0.0);
    for (int f = 0; f < n; ++f, ++frames)
      for (int c = 0; c < channels; ++c) {
        const int v = s[f * channels + c];
        sum[size_t(c)] += v / 32768.0;
        peak = std::max(peak, std::abs(v));
        if (v >= 32767 || v <= -32768) {
          ++fullScale;
          const size_t second = size_t(frames / uint64_t(rate));
          if (fullScaleBySecond.size() <= second) fullScaleBySecond.resize(second + 1);
          ++fullScaleBySecond[second];
        }
      }
  }
  // Steps the game until it stands at the time of the sound mixed so far.
  void catchUp() {
    while (!done && double(player->framesDone()) * rate / rt::Player::kFps < double(frames)) {
      while (waiting == 0 && !done) {
        waiting = runner->runUntilWait(*player);
        if (waiting == 0 && runner->done()) done = true;
      }
      if (done || host->quit) break;
      player->step();
      --waiting;
    }
    if (host->quit) done = true;
  }
  static void mixed(void* self, Uint8* stream, int len) {
    Session& s = *static_cast<Session*>(self);
    std::lock_guard<std::mutex> lock(s.mu);
    if (s.done) return;
    s.heard(reinterpret_cast<const int16_t*>(stream), len / (2 * s.channels));
    s.catchUp();
    if (s.done) s.finished.notify_all();
  }
};

TEST(Mix, TheWholeGameNeverReachesFullScale) {
  const fs::path data = fs::temp_directory_path() / ("audio_mix_" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);  // as fast as the callback goes

  const app::Layout layout = app::findLayout(MURKVALE_BUILD_DIR);
  rt::Library lib;
  ASSERT_EQ(app::buildGame(lib, layout), "");
  std::string text, err;
  const std::string file = MURKVALE_SCENARIOS "/whole_game.txt";
  ASSERT_TRUE(app::readScriptFile(file, text, err)) << err;
  auto cmds = app::parseScript(text, file, err);
  ASSERT_TRUE(cmds) << err;
  std::ostringstream out, errs;
  app::ScriptRunner runner(std::move(*cmds), file, out, errs);

  desktop::SdlAudio audio(layout.soundDir, layout.prebuiltDir);
  std::string why;
  ASSERT_TRUE(audio.open(why)) << why;
  int rate = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_TRUE(Mix_QuerySpec(&rate, &format, &channels));
  ASSERT_EQ(format, AUDIO_S16SYS);
  // Every sound made ready first, unheard: the background worker then has
  // nothing left to do, so it never waits on the callback the game steps in.
  audio.setVolume(0);
  std::vector<synth::Info> all;
  ASSERT_TRUE(synth::list(layout.soundDir, all, err)) << err;
  for (const synth::Info& i : all) {
    if (!i.external.empty()) continue;
    // Looped, so that it is still sounding when looked for: the disk device
    // mixes as fast as it can, and a short sound played once can be over
    // between two looks.
    ASSERT_GT(audio.start(i.linkage, 0, 100000), 0) << i.linkage;
    bool started = false;
    ASSERT_TRUE(within(120, [&] {
      audio.eachPlaying([&](const Mix_Chunk&) { started = true; });
      return started;
    })) << i.linkage;
    audio.stopAll();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  audio.setVolume(100);

  QuitHost host;
  rt::PlayerOptions po = app::headlessPlayer(runner.seed().value_or(1), data.string(), layout);
  po.audio = &audio;
  po.host = &host;
  rt::Player player(lib, po);
  Session s;
  s.player = &player;
  s.runner = &runner;
  s.host = &host;
  s.rate = rate;
  s.channels = channels;
  const uint64_t overloadsBefore = audio.overloads();
  {
    std::unique_lock<std::mutex> lock(s.mu);
    player.start();
    Mix_SetPostMix(Session::mixed, &s);
    EXPECT_TRUE(s.finished.wait_for(lock, std::chrono::minutes(20), [&] { return s.done; }));
  }
  Mix_SetPostMix(nullptr, nullptr);
  const uint64_t overloads = audio.overloads() - overloadsBefore;
  audio.close();
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  unsetenv("SDL_DISKAUDIODELAY");
  fs::remove_all(data);

  // The replay played the game it plays headless.
  EXPECT_FALSE(runner.failed()) << out.str() << errs.str();
  EXPECT_GT(player.framesDone(), 16000u);
  const double seconds = double(s.frames) / rate;
  std::ostringstream said;
  said << seconds << " s of sound, peak " << s.peak << ", " << s.fullScale << " samples at full scale, " << overloads
       << " saturated in the mix; mean";
  for (double m : s.sum) said << " " << m / double(s.frames);
  if (auto worst = std::max_element(s.fullScaleBySecond.begin(), s.fullScaleBySecond.end());
      worst != s.fullScaleBySecond.end())
    said << "; worst second " << (worst - s.fullScaleBySecond.begin()) << " with " << *worst;
  std::cout << "  " << said.str() << "\n";
  RecordProperty("mix", said.str());
  EXPECT_EQ(s.fullScale, 0u) << said.str();
  EXPECT_EQ(overloads, 0u) << said.str();
  for (double m : s.sum) EXPECT_NEAR(m / double(s.frames), 0.0, 0.002) << said.str();
}

}  // namespace
