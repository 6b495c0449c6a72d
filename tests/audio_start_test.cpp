// The sound device's start under contention. SDL picks its sample format
// converters on the first conversion of a process, and threads converting
// for the first time at once may fail; a sound that lost stayed silent for
// the whole session. Only a fresh process shows it, so each round runs this
// program again for one child case.
#include <SDL.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "runtime/desktop/audio_sdl.h"
#include "tests/support/stderr.h"

extern char** environ;

namespace {

constexpr const char* kChildEnv = "MURKVALE_CONTENDED_START";

// In the child: the device opens, then threads convert and start sounds all
// at once, each for the first time in this process.
TEST(AudioStart, ContendedChild) {
  if (!std::getenv(kChildEnv)) GTEST_SKIP() << "run by AudioStart.ConvertersAreReadyBeforeAnyThreadConverts";
  desktop::SdlAudio audio(MURKVALE_ASSETS "/sound");
  std::string why;
  ASSERT_TRUE(audio.open(why)) << why;
  constexpr int kThreads = 8;
  std::atomic<int> waiting{kThreads}, failed{0};
  const char* sounds[kThreads] = {"click", "bang", "thunder", "smb3_jump", "click", "bang", "thunder", "smb3_jump"};
  std::string said = testsupport::stderrOf([&] {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        --waiting;
        while (waiting.load() > 0) {
        }
        // A conversion of SDL's own, as the worker and the game make them.
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(1 + t % 2), 11025 * (1 + t % 4), AUDIO_F32SYS, 2, 48000) < 0)
          ++failed;
        if (audio.start(sounds[t], 0, 1) <= 0) ++failed;
      });
    for (auto& th : threads) th.join();
  });
  EXPECT_EQ(failed.load(), 0) << said;
  EXPECT_EQ(said, "");
}

TEST(AudioStart, ConvertersAreReadyBeforeAnyThreadConverts) {
  if (std::getenv(kChildEnv)) GTEST_SKIP();
  constexpr int kRounds = 16;
  int failures = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::string> args{"/proc/self/exe", "--gtest_filter=AudioStart.ContendedChild"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envs{std::string(kChildEnv) + "=1", "SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("SDL_AUDIODRIVER=", 0) != 0) envs.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&quiet);
    int st = 0;
    ::waitpid(pid, &st, 0);
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) ++failures;
  }
  EXPECT_EQ(failures, 0) << "of " << kRounds << " fresh starts";
}

}  // namespace
