/*
 * Scales interleaved 16-bit audio in place, one frame at a time, with a gain that carries over
 * between calls so consecutive buffers join without a jump.
 */
#include "runtime/desktop/limiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace desktop {

namespace {
constexpr double kReleaseSeconds = 0.15;
}

Limiter::Limiter(int rate) : release_(1.0 - std::exp(-1.0 / (kReleaseSeconds * std::max(rate, 1)))) {}

void Limiter::run(int16_t* s, int frames, int channels) {
  if (frames <= 0 || channels <= 0) return;
  uint64_t over = 0;
  for (int f = 0; f < frames; ++f, s += channels) {
    // One gain for the whole frame keeps the stereo image where it was.
    int peak = 0;
    for (int c = 0; c < channels; ++c) {
      const int a = std::abs(int(s[c]));
      over += a >= 32767;
      peak = std::max(peak, a);
    }
    const double loud = peak * kMakeup;
    const double need = loud > kCeiling ? kCeiling / loud : 1.0;
    // Recovery comes first and the cap after it, so the ceiling already holds for this frame: a
    // peak of 32767 is about 52427 after makeup and pulls the gain down to about 0.557.
    gain_ += (1.0 - gain_) * release_;
    gain_ = std::min(gain_, need);
    const double g = kMakeup * gain_;
    for (int c = 0; c < channels; ++c) s[c] = int16_t(std::clamp(int(std::lround(s[c] * g)), -kCeiling, kCeiling));
  }
  frames_.fetch_add(uint64_t(frames), std::memory_order_relaxed);
  if (over) overloads_.fetch_add(over, std::memory_order_relaxed);
}

}  // namespace desktop
