// The SDL2_mixer audio device on SDL's dummy driver (no sound card needed)
// and with no usable driver at all.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "runtime/desktop/audio_sdl.h"
#include "tests/support/wait.h"

namespace fs = std::filesystem;

namespace {

const std::string kSounds = MURKVALE_ASSETS "/sound";

using testsupport::within;

// The length in seconds of what each playing channel plays, read while
// the device's worker starts nothing.
std::vector<double> playing(const desktop::SdlAudio& audio) {
  int freq = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  const double bytesPerSecond = double(freq) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
  std::vector<double> out;
  audio.eachPlaying([&](const Mix_Chunk& c) { out.push_back(c.alen / bytesPerSecond); });
  return out;
}

// How many channels play.
int sounding(const desktop::SdlAudio& audio) { return int(playing(audio).size()); }

// Exactly one channel plays, a sound of about this length.
void expectOnlyPlaying(const desktop::SdlAudio& audio, double seconds) {
  auto p = playing(audio);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NEAR(p[0], seconds, 0.005);
}

class AudioDevice : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(AudioDevice, NoUsableDriverFailsCleanlyAndStaysSilent) {
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  desktop::SdlAudio audio(kSounds);
  std::string why;
  EXPECT_FALSE(audio.open(why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(audio.start("smb3_jump", 0, 1), -1);
  bool ok = true;
  EXPECT_EQ(audio.playMusic(MURKVALE_BUILD_DIR "/Music02.swf", ok), -1);
  EXPECT_FALSE(ok);
  audio.stop(1);
  audio.stopAll();
}

TEST_F(AudioDevice, ShortSoundsStartAtOnceAndStopByVoice) {
  desktop::SdlAudio audio(kSounds);
  std::string why;
  ASSERT_TRUE(audio.open(why)) << why;
  int a = audio.start("thunder", 0, 1);
  int b = audio.start("bang", 0, 1);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(sounding(audio), 2);
  audio.stop(a);
  EXPECT_EQ(sounding(audio), 1);
  expectOnlyPlaying(audio, 6.0);
  // Stopping a voice that has already been stopped touches nothing else.
  audio.stop(a);
  EXPECT_EQ(sounding(audio), 1);
  audio.stop(b);
  EXPECT_EQ(sounding(audio), 0);
  // A one-shot finishes by itself.
  EXPECT_GT(audio.start("click", 0, 1), 0);
  EXPECT_TRUE(within(2, [&] { return sounding(audio) == 0; }));
}

TEST_F(AudioDevice, UnknownSoundsAndOffsetsPastTheEndPlayNothing) {
  desktop::SdlAudio audio(kSounds);
  std::string why;
  ASSERT_TRUE(audio.open(why)) << why;
  EXPECT_EQ(audio.start("no_such_sound", 0, 1), -1);
  EXPECT_EQ(audio.start("../sound/mdm", 0, 1), -1);
  EXPECT_EQ(audio.start("music02", 0, 1), -1);  // an external file, not a linkage
  EXPECT_EQ(audio.start("click", 1.0, 1), -1);
  EXPECT_EQ(sounding(audio), 0);
  // Part-way in: the rest of the sound once.
  EXPECT_GT(audio.start("bang", 5.0, 1), 0);
  expectOnlyPlaying(audio, 1.0);
  audio.stopAll();
  // Part-way in and looped: the rest, then whole plays from the start.
  EXPECT_GT(audio.start("bang", 5.0, 3), 0);
  expectOnlyPlaying(audio, 6.0);
  audio.stopAll();
  EXPECT_EQ(sounding(audio), 0);
}

TEST_F(AudioDevice, ManySoundsAtOnce) {
  desktop::SdlAudio audio(kSounds);
  std::string why;
  ASSERT_TRUE(audio.open(why)) << why;
  // Twelve sounds of a second or more, each twice (a burst allows no more).
  const char* names[] = {"thunder", "bang",  "victory",  "explode", "gameover", "wreck",
                         "drop",    "chime", "welldone", "killall", "ending",   "boss"};
  for (int i = 0; i < 24; ++i) EXPECT_GT(audio.start(names[i % 12], 0, 1), 0) << i;
  EXPECT_TRUE(within(30, [&] { return sounding(audio) == 24; })) << sounding(audio);
  audio.stopAll();
  EXPECT_EQ(sounding(audio), 0);
}

TEST_F(AudioDevice, ABurstOfOneShortSoundIsCappedButMusicIsNot) {
  desktop::SdlAudio audio(kSounds);
  std::string why;
  ASSERT_TRUE(audio.open(why)) << why;
  // Eight coins at once: two sound, and every start still has a voice of
  // its own, which stops nothing that sounds.
  std::vector<int> voices;
  for (int i = 0; i < 8; ++i) voices.push_back(audio.start("coin", 0, 1));
  EXPECT_EQ(sounding(audio), 2);
  std::sort(voices.begin(), voices.end());
  EXPECT_GT(voices.front(), 0);
  EXPECT_EQ(std::adjacent_find(voices.begin(), voices.end()), voices.end());
  audio.stop(voices.back());
  EXPECT_EQ(sounding(audio), 2);
  // Another sound is not held back by the coins' burst, nor is looped music.
  EXPECT_GT(audio.start("thunder", 0, 1), 0);
  for (int i = 0; i < 3; ++i) EXPECT_GT(audio.start("ending", 0, 1), 0);
  EXPECT_EQ(sounding(audio), 6);
  // Once the burst is past, the coin sounds again.
  audio.stopAll();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_GT(audio.start("coin", 0, 1), 0);
  EXPECT_EQ(sounding(audio), 1);
}

TEST_F(AudioDevice, MusicFilesPlayLoopedAndMissingOnesAreRefused) {
  const fs::path dir = fs::temp_directory_path() / ("audio_device_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "Music02.swf") << "this is not music at all";
  desktop::SdlAudio audio(kSounds);
  std::string why;
  ASSERT_TRUE(audio.open(why)) << why;
  bool ok = true;
  EXPECT_EQ(audio.playMusic((dir / "Music03.swf").string(), ok), -1);
  EXPECT_FALSE(ok);
  ok = true;
  EXPECT_EQ(audio.playMusic((dir / "Music02.swf").string(), ok), -1);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(Mix_PlayingMusic());

  const std::string built = MURKVALE_BUILD_DIR "/Music03.swf";
  ASSERT_TRUE(fs::exists(built)) << "build the music target first";
  int m = audio.playMusic(built, ok);
  EXPECT_TRUE(ok);
  EXPECT_GT(m, 0);
  EXPECT_TRUE(Mix_PlayingMusic());
  int s = audio.start("thunder", 0, 1);
  EXPECT_NE(s, m);
  // Stopping the music's voice stops only the music.
  audio.stop(m);
  EXPECT_FALSE(Mix_PlayingMusic());
  EXPECT_EQ(sounding(audio), 1);
  // stopAll silences everything, loaded music included.
  m = audio.playMusic(built, ok);
  EXPECT_TRUE(ok);
  audio.stopAll();
  EXPECT_FALSE(Mix_PlayingMusic());
  EXPECT_EQ(sounding(audio), 0);
  fs::remove_all(dir);
}

TEST_F(AudioDevice, LongMusicStartsWhenRenderedUnlessStoppedFirst) {
  desktop::SdlAudio audio(kSounds);
  std::string why;
  ASSERT_TRUE(audio.open(why)) << why;
  // Asked for at once after opening, while the background renders run: the
  // voice comes back immediately either way.
  int dropped = audio.start("stageTheme", 0, 65535);
  ASSERT_GT(dropped, 0);
  audio.stop(dropped);
  int wanted = audio.start("flightTheme", 0, 65535);
  ASSERT_GT(wanted, 0);
  ASSERT_TRUE(within(120, [&] { return !playing(audio).empty(); }));
  expectOnlyPlaying(audio, 109.6);
  // The stopped request never turns up later either (the stage theme was
  // asked for first, so it is rendered by now).
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  expectOnlyPlaying(audio, 109.6);
  // A long sound that is ready plays at once.
  int again = audio.start("stageTheme", 0, 2);
  EXPECT_GT(again, 0);
  EXPECT_EQ(playing(audio).size(), 2u);
  audio.stop(wanted);
  expectOnlyPlaying(audio, 96.3);
  audio.stopAll();
}

TEST_F(AudioDevice, StopAllDropsRequestsStillRendering) {
  desktop::SdlAudio audio(kSounds);
  std::string why;
  ASSERT_TRUE(audio.open(why)) << why;
  EXPECT_GT(audio.start("flightTheme", 0, 65535), 0);
  audio.stopAll();
  // Once it is surely rendered (a later request for it plays), the first
  // request has not come back.
  int v = audio.start("flightTheme", 0, 1);
  ASSERT_GT(v, 0);
  ASSERT_TRUE(within(120, [&] { return !playing(audio).empty(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(sounding(audio), 1);
}

TEST_F(AudioDevice, AVoiceStoppedAsItsSoundBecomesReadyNeverSounds) {
  // Each long sound on a device of its own, asked for at once: the worker
  // makes it ready while requests for it come and go, and starts those
  // still waiting then. A stop meeting that start must still stop it.
  for (const char* linkage : {"boss", "mdm", "stageTheme", "flightTheme"}) {
    SCOPED_TRACE(linkage);
    desktop::SdlAudio audio(kSounds);
    std::string why;
    ASSERT_TRUE(audio.open(why)) << why;
    bool ready = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!ready) {
      ASSERT_LT(std::chrono::steady_clock::now(), until) << "never became ready";
      int voices[3];
      for (int& v : voices) ASSERT_GT(v = audio.start(linkage, 0, 65535), 0);
      // Waiting requests most of the time, so that the worker comes upon
      // them as the sound becomes ready.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      for (int v : voices) audio.stop(v);
      ASSERT_EQ(sounding(audio), 0) << "stopped voices sound";
      // Ready once a start sounds at once.
      const int probe = audio.start(linkage, 0, 65535);
      ready = sounding(audio) > 0;
      audio.stop(probe);
      ASSERT_EQ(sounding(audio), 0);
    }
  }
}

}  // namespace

namespace {

// A device that fails under the game: SDL's disk driver writing where
// nothing can be written, which it takes for a device gone away.
class FailingDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/full", 1);
  }
  void TearDown() override {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
};

// SDL's word that the output device has gone.
bool deviceRemoved() {
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_AUDIODEVICEREMOVED, SDL_AUDIODEVICEREMOVED) == 1)
    if (!e.adevice.iscapture) return true;
  return false;
}

// Everything the game asks of its sound, none of which may hang or crash.
void playSome(desktop::SdlAudio& audio) {
  bool ok = false;
  audio.start("thunder", 0, 1);
  audio.start("stageTheme", 12.5, 2);
  const int music = audio.playMusic(MURKVALE_BUILD_DIR "/Music02.swf", ok);
  audio.start("mdm", 0, 65535);
  audio.stop(music);
  audio.stopAll();
  audio.start("flightTheme", 0, 65535);
}

TEST_F(FailingDevice, TheGameGoesOnSilentWhetherOrNotTheDeviceIsClosed) {
  for (bool closeIt : {false, true}) {
    SCOPED_TRACE(closeIt ? "closed once it failed" : "left open");
    desktop::SdlAudio audio(kSounds);
    std::string why;
    ASSERT_TRUE(audio.open(why)) << why;
    EXPECT_GT(audio.start("flightTheme", 0, 65535), 0);
    ASSERT_TRUE(within(10, deviceRemoved)) << "the disk driver should fail on /dev/full";
    if (closeIt) {
      EXPECT_TRUE(audio.close());
      EXPECT_FALSE(audio.close());  // once
      EXPECT_FALSE(audio.open(why));
      EXPECT_EQ(audio.start("thunder", 0, 1), -1);
      bool ok = true;
      EXPECT_EQ(audio.playMusic(MURKVALE_BUILD_DIR "/Music02.swf", ok), -1);
      EXPECT_FALSE(ok);
    }
    // Many calls, while the worker may still be preparing sounds.
    for (int i = 0; i < 20; ++i) playSome(audio);
    audio.setVolume(50);
  }
}

}  // namespace
