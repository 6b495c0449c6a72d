// The last stage of the mix: quiet sound is made up exactly, loud sound
// never passes the ceiling, and the level comes back once it has passed.
#include "runtime/desktop/limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using desktop::Limiter;

// A stereo tone of the given peak, n frames, both sides alike.
std::vector<int16_t> tone(int peak, int frames, double hz = 440, int rate = 44100) {
  std::vector<int16_t> s(size_t(frames) * 2);
  for (int f = 0; f < frames; ++f)
    s[size_t(f) * 2] = s[size_t(f) * 2 + 1] = int16_t(std::lround(peak * std::sin(6.283185307 * hz * f / rate)));
  return s;
}

int peakOf(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
  int p = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(int(s[i])));
  return p;
}

TEST(Limiter, QuietSoundIsMadeUpExactly) {
  Limiter lim;
  std::vector<int16_t> in = tone(10000, 4410), out = in;
  lim.run(out.data(), 4410, 2);
  for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], int16_t(std::lround(in[i] * Limiter::kMakeup))) << i;
  EXPECT_EQ(lim.frames(), 4410u);
  EXPECT_EQ(lim.overloads(), 0u);
}

TEST(Limiter, LoudSoundStaysUnderTheCeilingAndTheLevelComesBack) {
  struct Case {
    const char* name;
    int peak;
  };
  const Case cases[] = {{"just over", 19000}, {"twice over", 32000}, {"saturated", 32767}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Limiter lim;
    // A second of loud sound, then a second of quiet sound.
    std::vector<int16_t> s = tone(c.peak, 44100);
    std::vector<int16_t> quiet = tone(5000, 44100);
    s.insert(s.end(), quiet.begin(), quiet.end());
    std::vector<int16_t> in = s;
    lim.run(s.data(), 88200, 2);
    EXPECT_LE(peakOf(s), Limiter::kCeiling);
    // Loud for all of it: it reaches the ceiling, not far below it.
    EXPECT_GE(peakOf(s, 44100, 88200), Limiter::kCeiling * 95 / 100);
    // Limiting turns the level down, never over: every sample keeps its sign.
    for (size_t i = 0; i < in.size(); ++i) ASSERT_TRUE(in[i] == 0 || (in[i] > 0) == (s[i] > 0) || s[i] == 0) << i;
    // Half a second after the loud part the quiet one is back at its level.
    EXPECT_NEAR(peakOf(s, 2 * 66150, 2 * 88200), 5000 * Limiter::kMakeup, 0.02 * 5000 * Limiter::kMakeup);
    EXPECT_EQ(lim.overloads() > 0, c.peak >= 32767);
  }
}

TEST(Limiter, OneGainForBothSides) {
  Limiter lim;
  // Loud on the left only: the right is turned down as much.
  std::vector<int16_t> s(2 * 4410);
  for (int f = 0; f < 4410; ++f) {
    s[size_t(f) * 2] = int16_t(f % 2 ? 30000 : -30000);
    s[size_t(f) * 2 + 1] = 8000;
  }
  lim.run(s.data(), 4410, 2);
  const double gain = std::abs(s[2 * 4000]) / 30000.0;
  EXPECT_LT(gain, 1.0);
  EXPECT_NEAR(s[2 * 4000 + 1], 8000 * gain, 2);
}

TEST(Limiter, MonoAndEmptyBuffers) {
  Limiter lim;
  std::vector<int16_t> s = {32767, -32768, 100};
  lim.run(s.data(), 3, 1);
  EXPECT_EQ(s[0], Limiter::kCeiling);
  EXPECT_EQ(s[1], -Limiter::kCeiling);
  EXPECT_EQ(lim.overloads(), 2u);
  lim.run(nullptr, 0, 2);
  EXPECT_EQ(lim.frames(), 3u);
}

}  // namespace
