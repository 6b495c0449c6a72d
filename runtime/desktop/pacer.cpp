#include "runtime/desktop/pacer.h"

namespace desktop {

FramePacer::FramePacer(uint64_t ticksPerSecond, int fps, int maxSteps)
    : tps_(ticksPerSecond ? ticksPerSecond : 1), fps_(fps > 0 ? fps : 1), maxSteps_(maxSteps > 0 ? maxSteps : 1) {}

// Each due time is computed from the schedule's start, never by adding a
// rounded period, so the rate does not drift however long the game runs.
uint64_t FramePacer::dueOf(uint64_t k) const { return base_ + (k / fps_) * tps_ + (k % fps_) * tps_ / fps_; }

void FramePacer::reset(uint64_t now) {
  base_ = now;
  next_ = 1;
}

uint64_t FramePacer::nextDue() const { return dueOf(next_); }

int FramePacer::take(uint64_t now) {
  int n = 0;
  while (n <= maxSteps_ && dueOf(next_ + n) <= now) ++n;
  if (n > maxSteps_) {
    reset(now);
    return maxSteps_;
  }
  next_ += n;
  return n;
}

}  // namespace desktop
