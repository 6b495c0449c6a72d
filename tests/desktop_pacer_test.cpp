// Frame pacing: the game runs exactly 30 frame cycles per second of the
// performance counter however often the loop wakes, catches up a little
// after a hiccup and restarts after a stall.
#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/desktop/pacer.h"

namespace {

constexpr uint64_t kNs = 1000000000;  // SDL's counter on Linux ticks in ns

// A loop woken by each vertical blank of a display of `hz`, for `seconds`.
struct Tally {
  uint64_t steps = 0;
  int most = 0;  // the most steps taken at one wake-up
};
Tally atRefreshRate(uint64_t tps, int hz, int seconds) {
  desktop::FramePacer p(tps, 30, 4);
  p.reset(0);
  Tally r;
  for (uint64_t i = 1; i <= uint64_t(hz) * seconds; ++i) {
    int n = p.take(i * tps / hz);
    r.steps += n;
    if (n > r.most) r.most = n;
  }
  return r;
}

TEST(DesktopPacer, ThirtyStepsASecondAtAnyRefreshRate) {
  struct Case {
    uint64_t tps;
    int hz;
  } cases[] = {{kNs, 60}, {kNs, 75}, {kNs, 144}, {kNs, 30}, {kNs, 240}, {1000, 144}, {3579545, 60}};
  for (auto& c : cases) {
    Tally r = atRefreshRate(c.tps, c.hz, 10);
    EXPECT_EQ(r.steps, 300u) << c.hz << " Hz, counter " << c.tps;
    EXPECT_EQ(r.most, 1) << c.hz << " Hz: a display this fast never needs two steps at once";
  }
  // An hour at 144 Hz with a period that is not a whole number of ticks:
  // the schedule does not drift.
  EXPECT_EQ(atRefreshRate(kNs, 144, 3600).steps, 108000u);
}

TEST(DesktopPacer, ALoopThatSleepsUntilTheDueTime) {
  desktop::FramePacer p(kNs, 30, 4);
  p.reset(0);
  uint64_t steps = 0, now = 0;
  for (int i = 0; i < 300; ++i) {
    now = p.nextDue() + uint64_t(i % 7) * 130000;  // wakes up to 0.8 ms late
    int n = p.take(now);
    EXPECT_EQ(n, 1) << "wake-up " << i;
    steps += n;
  }
  EXPECT_EQ(steps, 300u);
  EXPECT_LT(now, 10 * kNs + kNs / 1000);
  // Waking early runs nothing.
  EXPECT_EQ(p.take(p.nextDue() - 1), 0);
}

TEST(DesktopPacer, CatchesUpAHiccupButRestartsAfterAStall) {
  const uint64_t period = kNs / 30;
  desktop::FramePacer p(kNs, 30, 4);
  p.reset(0);
  ASSERT_EQ(p.take(period), 1);
  // 100 ms late: three steps owed, all run, and the schedule keeps its beat.
  EXPECT_EQ(p.take(4 * period + 5), 3);
  EXPECT_EQ(p.nextDue(), 5 * kNs / 30);
  // Exactly the cap behind still catches up on the same beat.
  EXPECT_EQ(p.take(8 * kNs / 30), 4);
  EXPECT_EQ(p.nextDue(), 9 * kNs / 30);
  // Two seconds frozen: only the cap runs, and the next step comes one
  // period after the wake-up rather than another burst.
  uint64_t wake = 9 * kNs / 30 + 2 * kNs;
  EXPECT_EQ(p.take(wake), 4);
  EXPECT_EQ(p.nextDue(), wake + period);
  EXPECT_EQ(p.take(wake + period - 1), 0);
  EXPECT_EQ(p.take(wake + period), 1);
}

TEST(DesktopPacer, ResetStartsAFreshPeriod) {
  desktop::FramePacer p(kNs, 30, 4);
  p.reset(0);
  // The focus comes back after a long time away: no steps are owed.
  uint64_t back = 50 * kNs;
  p.reset(back);
  EXPECT_EQ(p.take(back), 0);
  EXPECT_EQ(p.take(back + kNs / 30 - 1), 0);
  EXPECT_EQ(p.take(back + kNs / 30), 1);
}

}  // namespace
