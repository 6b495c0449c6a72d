// Audio output through SDL2_mixer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/devices.h"

struct Mix_Chunk;

namespace desktop {

class SdlAudio : public rt::AudioDevice {
 public:
  // prebuiltDir holds the long sounds made at build time; empty means
  // sound/ beside the program.
  explicit SdlAudio(std::string soundDir, std::string prebuiltDir = {});
  ~SdlAudio() override;
  // Opens the sound device. False with a reason when there is none; the
  // game then runs silent.
  bool open(std::string& why);
  // Stops everything and closes the device for good, as when it has gone
  // away mid-run: from then on every call plays nothing and the game goes
  // on silent. False when it was not open.
  // Waits a moment at most for a device that no longer answers; it is left
  // closing in the background then.
  bool close();
  // Whether a device was left closing: SDL must not be asked to close it
  // again, and no other opens in this process.
  static bool leftClosing();
  int start(const std::string& linkage, double offsetSeconds, int loops) override;
  void stop(int voice) override;
  void stopAll() override;
  int playMusic(const std::string& path, bool& ok) override;
  // The level of everything it plays, 0 to 100 percent.
  void setVolume(int percent);
  // The levels of everything, of the music (looped sounds and music files)
  // and of the other sounds, 0 to 100 percent each. Kept across opening.
  void setLevels(int master, int music, int effects);
  // Samples that reached full scale inside the mix since it opened.
  uint64_t overloads() const;
  // Calls f with the sound on each playing channel while nothing starts or
  // stops one, so that what plays can be looked at from another thread.
  void eachPlaying(const std::function<void(const Mix_Chunk&)>& f) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace desktop
