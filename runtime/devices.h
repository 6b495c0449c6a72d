// What the runtime needs from the outside world. The core talks only to
// these interfaces; the desktop and headless front ends implement them.
#pragma once

#include <string>

#include "runtime/geometry.h"
#include "runtime/symbol.h"

namespace rt {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Starts a linked sound; loops is the total number of plays. Returns a
  // voice id, or -1 when nothing plays.
  virtual int start(const std::string& linkage, double offsetSeconds, int loops) = 0;
  virtual void stop(int voice) = 0;
  virtual void stopAll() = 0;
  // Plays an external music file looped. False when it is missing or cannot
  // be decoded: the caller stays silent.
  virtual int playMusic(const std::string& path, bool& ok) = 0;
};

class HostDevice {
 public:
  virtual ~HostDevice() = default;
  virtual void fscommand(const std::string& command, const std::string& arg) = 0;
  virtual void hideMouse() {}
  virtual void qualityChanged(const std::string&) {}
  // Records the game flushed have reached the disk.
  virtual void recordsSaved() {}
};

// The renderer's view of the display list: leaves with their full matrix
// into stage pixels, inside nested alpha groups.
class DrawSink {
 public:
  virtual ~DrawSink() = default;
  // A clip under 100 %, alpha 0..1. One whose symbol blinks comes even at
  // 0, since a sink may show a blink softened. False: the sink shows nothing
  // of the group, which is then skipped with no endGroup.
  virtual bool beginGroup(double alpha, bool blinks) = 0;
  virtual void endGroup() = 0;
  virtual void drawArt(const Symbol& drawing, const Matrix& m, int32_t tint) = 0;
  virtual void drawText(const Symbol& field, const std::string& text, const Matrix& m) = 0;
};

// Silent audio: every call succeeds or fails as a real device would, but
// nothing is heard. Music files are checked for existence so traces and
// tests see "missing" the same way.
class NullAudio : public AudioDevice {
 public:
  int start(const std::string&, double, int) override { return next_++; }
  void stop(int) override {}
  void stopAll() override {}
  int playMusic(const std::string& path, bool& ok) override;

 private:
  int next_ = 1;
};

class NullHost : public HostDevice {
 public:
  void fscommand(const std::string&, const std::string&) override {}
};

}  // namespace rt
