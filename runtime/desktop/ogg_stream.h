// A long sound played straight from its Ogg Vorbis file, a piece at a time,
// in the sound device's format: only the decoder's state stays resident,
// never the decoded music.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace desktop {

struct DeviceFormat {
  int freq = 44100;
  Uint16 format = AUDIO_S16SYS;
  int channels = 2;
  int frameBytes() const { return channels * int(SDL_AUDIO_BITSIZE(format) / 8); }
};

class OggStream {
 public:
  OggStream();
  ~OggStream();
  OggStream(const OggStream&) = delete;
  OggStream& operator=(const OggStream&) = delete;

  // Opens the file for playing a sound of exactly length device bytes from
  // start bytes in. The converter's rounding is padded with silence or cut,
  // so every play has the same length. False with a reason on failure.
  bool open(const std::string& path, const DeviceFormat& device, int64_t length, int64_t start, std::string& why);
  // The next n bytes (whole device frames): the sound from where it stands,
  // starting again from its beginning at its end. A read error gives silence
  // to the end of that play.
  void read(Uint8* out, int64_t n);

  // Decodes the whole file once and checks it against what its definition
  // says (rate, channels, frames); cancel stops early. False with a reason
  // when it is broken or was made from another definition; false and no
  // reason when there is no file.
  static bool check(const std::string& path, int rate, int channels, int64_t frames, std::string& why,
                    const std::atomic<bool>* cancel);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace desktop
