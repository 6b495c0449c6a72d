// Fixed-step timing of the game: exactly `fps` frame cycles per second of the
// performance counter, whatever the display's refresh rate or how often the
// loop wakes up.
#pragma once

#include <cstdint>

namespace desktop {

class FramePacer {
 public:
  FramePacer(uint64_t ticksPerSecond, int fps, int maxSteps);

  // Starts the schedule afresh: the next step is due one period after now.
  // Used at start-up and after a focus change, so no burst of catch-up
  // steps follows.
  void reset(uint64_t now);
  // How many steps to run now, and counts them as run. A loop that fell
  // behind catches up at most maxSteps at once; when it is further behind
  // (a stall: the window dragged, the machine suspended) the schedule
  // restarts from now instead of fast-forwarding the game.
  int take(uint64_t now);
  // The counter value at which the next step is due.
  uint64_t nextDue() const;

 private:
  uint64_t dueOf(uint64_t k) const;

  uint64_t tps_;
  int fps_, maxSteps_;
  uint64_t base_ = 0;  // counter value of step 0 of the schedule
  uint64_t next_ = 1;  // index of the next step; due at base + next * tps / fps
};

}  // namespace desktop
