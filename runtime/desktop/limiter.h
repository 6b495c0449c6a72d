// The last stage of the mix. Every voice is mixed with headroom, so that
// the sum of many rarely saturates; the limiter makes that headroom up and
// holds the result under full scale: it turns down at once for a peak that
// would pass its ceiling and comes back up smoothly, so the busiest moments
// stay loud without a clipped sample.
#pragma once

#include <atomic>
#include <cstdint>

namespace desktop {

class Limiter {
 public:
  // The level every voice is mixed at, of SDL_mixer's 128.
  static constexpr int kVoiceLevel = 64;
  // What the mix is multiplied by before limiting: a single voice comes out
  // at 80 % of its own level.
  static constexpr double kMakeup = 1.6;
  // The loudest sample it lets out: about 1 dB under full scale.
  static constexpr int kCeiling = 29200;

  explicit Limiter(int rate = 44100);

  // Limits n frames of interleaved 16-bit samples in place.
  void run(int16_t* samples, int frames, int channels);
  // Frames limited so far: the device's own clock.
  uint64_t frames() const { return frames_.load(std::memory_order_relaxed); }
  // Samples that reached full scale before limiting: the mix itself
  // saturated there, and the limiter could only hide it.
  uint64_t overloads() const { return overloads_.load(std::memory_order_relaxed); }

 private:
  double release_;  // of the way back to unity, per frame
  double gain_ = 1;
  std::atomic<uint64_t> frames_{0};
  std::atomic<uint64_t> overloads_{0};
};

}  // namespace desktop
