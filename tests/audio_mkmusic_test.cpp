// The build tool that writes the two external music files and the long
// linkage sounds: its output is Ogg Vorbis that SDL2_mixer decodes to the
// full length, and it fails loudly on a folder with nothing to make.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <algorithm>
#include <vector>

#include "runtime/synth/synth.h"

namespace fs = std::filesystem;

namespace {

// Runs the built mkmusic program as a child process and judges it by its exit status, its printed
// text and the files it leaves. Each test goes through run() and writes below the fixture's out_
// folder, which exists only while that test runs. The written files are then decoded with
// SDL_mixer, read byte by byte, or compared between two runs, and the synth library supplies the
// expected names and lengths.
const std::string kTool = MURKVALE_BUILD_DIR "/mkmusic";

struct ToolRun {
  // Stays -1 when the tool could not be started or did not exit normally, which matches none of
  // the statuses 0, 1 and 2 that the tests expect.
  int status = -1;
  std::string output;
};

// The command line goes through the shell, so args is split at spaces and a path in it must not
// contain any. Error output is merged into the same pipe, so output holds both streams.
ToolRun run(const std::string& args) {
  ToolRun r;
  FILE* p = popen((kTool + " " + args + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  // Reached only after the pipe is read to its end, so the tool cannot be stuck on a full pipe
  // while pclose waits for it.
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

class Mkmusic : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kTool)) << "build the mkmusic target first";
    // Process id and test name together keep tests that run at the same time out of each other's
    // folders.
    out_ = fs::temp_directory_path() / ("mkmusic_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(out_);
    fs::create_directories(out_);
  }
  void TearDown() override { fs::remove_all(out_); }
  fs::path out_;
};

TEST_F(Mkmusic, WritesBothFilesThatDecodeToAMinuteOfMusic) {
  ToolRun r = run(std::string(MURKVALE_ASSETS "/sound ") + out_.string());
  ASSERT_EQ(r.status, 0) << r.output;

  // Must be set before the audio subsystem starts, which is when SDL picks its driver; the dummy
  // one needs no sound hardware.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
  for (const char* name : {"Music02.swf", "Music03.swf"}) {
    SCOPED_TRACE(name);
    const fs::path file = out_ / name;
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(out_ / (std::string(name) + ".part")));
    // Decoded whole: its length and that it is not silence.
    Mix_Chunk* c = Mix_LoadWAV(file.string().c_str());
    ASSERT_NE(c, nullptr) << Mix_GetError();
    // Mix_LoadWAV converts to the opened device format, so a second is 44100 frames of 2 channels
    // of 2 bytes, 176400 bytes, whatever rate the file has. A minute is 10584000 bytes.
    const double seconds = c->alen / (44100.0 * 2 * 2);
    EXPECT_NEAR(seconds, 60.0, 0.05);
    const int16_t* s = reinterpret_cast<const int16_t*>(c->abuf);
    double sum = 0;
    for (Uint32 i = 0; i < c->alen / 2; ++i) sum += double(s[i]) * s[i];
    // Root mean square over all samples, as a part of full scale: 0.02 is about 655 in sample
    // units.
    EXPECT_GT(std::sqrt(sum / (c->alen / 2)) / 32768.0, 0.02);
    Mix_FreeChunk(c);
    // And as streamed music, the way the game plays it.
    Mix_Music* m = Mix_LoadMUS(file.string().c_str());
    ASSERT_NE(m, nullptr) << Mix_GetError();
    EXPECT_EQ(Mix_GetMusicType(m), MUS_OGG);
    Mix_FreeMusic(m);
  }
  // And every long linkage sound, for the game to decode instead of
  // synthesising it; nothing else.
  std::vector<std::string> want, got;
  std::vector<synth::Info> all;
  std::string err;
  ASSERT_TRUE(synth::list(MURKVALE_ASSETS "/sound", all, err)) << err;
  for (auto& i : all)
    if (i.external.empty() && i.length > synth::kLongSeconds) want.push_back(i.linkage + ".ogg");
  for (const auto& e : fs::directory_iterator(out_ / "sound")) got.push_back(e.path().filename().string());
  // Directory order is unspecified, so both lists are sorted before they are compared; equality
  // then catches missing files as well as extra ones.
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
  // Without this, two empty lists would pass as equal.
  EXPECT_GE(want.size(), 4u);
  for (const std::string& name : want) {
    SCOPED_TRACE(name);
    Mix_Chunk* c = Mix_LoadWAV((out_ / "sound" / name).string().c_str());
    ASSERT_NE(c, nullptr) << Mix_GetError();
    synth::Info info;
    // Dropping the last four characters turns the file name back into the linkage: "boss.ogg"
    // gives "boss".
    ASSERT_TRUE(synth::info(MURKVALE_ASSETS "/sound", name.substr(0, name.size() - 4), info, err)) << err;
    EXPECT_NEAR(c->alen / (44100.0 * 2 * 2), info.length, 0.001);
    Mix_FreeChunk(c);
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  unsetenv("SDL_AUDIODRIVER");
}

TEST_F(Mkmusic, WritesOneSoundAsWavToListenTo) {
  const fs::path wav = out_ / "jump.wav";
  ToolRun r = run(std::string("--wav " MURKVALE_ASSETS "/sound smb3_jump ") + wav.string());
  ASSERT_EQ(r.status, 0) << r.output;
  std::ifstream f(wav, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(f), {});
  // Stops the test here on a short file, since the reads below go up to byte 43.
  ASSERT_GT(bytes.size(), 44u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  // Puts a little-endian number together byte by byte, whatever the host's order; the uint8_t
  // casts keep bytes above 127 from being sign-extended.
  auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
  };
  EXPECT_EQ(u32(24), 22050u);                                   // rate
  EXPECT_EQ(uint8_t(bytes[22]), 1);                             // mono
  // 0.31 s at 22050 Hz is 6835.5 frames, rounded to 6836, and at 2 bytes each that makes 13672.
  EXPECT_EQ(u32(40), uint32_t(std::lround(0.31 * 22050)) * 2);  // data bytes
  EXPECT_EQ(bytes.size(), 44 + u32(40));
  EXPECT_NE(run("--wav " MURKVALE_ASSETS "/sound nosuch " + (out_ / "x.wav").string()).status, 0);
}

TEST_F(Mkmusic, SameDefinitionsSameFiles) {
  const fs::path a = out_ / "a", b = out_ / "b";
  fs::create_directories(a);
  fs::create_directories(b);
  ASSERT_EQ(run(std::string(MURKVALE_ASSETS "/sound ") + a.string()).status, 0);
  ASSERT_EQ(run(std::string(MURKVALE_ASSETS "/sound ") + b.string()).status, 0);
  auto read = [](const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  EXPECT_TRUE(read(a / "Music02.swf") == read(b / "Music02.swf"));
  EXPECT_TRUE(read(a / "Music03.swf") == read(b / "Music03.swf"));
  for (const char* name : {"mdm.ogg", "stageTheme.ogg", "flightTheme.ogg", "boss.ogg"}) {
    SCOPED_TRACE(name);
    // A file that cannot be opened reads as an empty string, and two of those would compare equal;
    // the size check rules that out.
    EXPECT_GT(read(a / "sound" / name).size(), 1000u);
    EXPECT_TRUE(read(a / "sound" / name) == read(b / "sound" / name));
  }
}

TEST_F(Mkmusic, BadArgumentsAndFoldersFailWithAMessage) {
  struct Case {
    std::string args;
    int status;
    const char* says;
  };
  const fs::path empty = out_ / "empty";
  fs::create_directories(empty);
  const fs::path bad = out_ / "bad";
  fs::create_directories(bad);
  // The unknown instrument stands on the fifth line, which is where the expected "song.snd:5"
  // comes from.
  std::ofstream(bad / "song.snd") << "rate 8000\nchannels 1\nlength 1\nexternal Song.swf\nat 0 nobody A4 1\n";
  // Status 2 goes with a wrong command line and its usage text, status 1 with folders or
  // definitions the tool cannot work with.
  const Case cases[] = {
      {"", 2, "usage: mkmusic SOUND_DIR OUT_DIR"},
      {"--wav only", 2, "mkmusic --wav SOUND_DIR NAME FILE.wav"},
      {(out_ / "missing").string() + " " + out_.string(), 1, "cannot read the sound folder"},
      {empty.string() + " " + out_.string(), 1, "no external music"},
      {bad.string() + " " + out_.string(), 1, "song.snd:5: unknown instrument 'nobody'"},
      {std::string(MURKVALE_ASSETS "/sound ") + (out_ / "no" / "dir").string(), 1, "cannot write"},
      // the long sounds' quality, when given, is one the encoder takes
      {std::string(MURKVALE_ASSETS "/sound ") + out_.string() + " loud", 2, "[LONG_QUALITY]"},
      {std::string(MURKVALE_ASSETS "/sound ") + out_.string() + " 1.5", 2, "[LONG_QUALITY]"},
      {std::string(MURKVALE_ASSETS "/sound ") + out_.string() + " 0.5x", 2, "[LONG_QUALITY]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ToolRun r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
  // The definition that failed names Song.swf as its output, and out_ was the target folder, so no
  // such file may be left there.
  EXPECT_FALSE(fs::exists(out_ / "Song.swf"));
}

}  // namespace
