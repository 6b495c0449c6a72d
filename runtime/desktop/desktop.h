// The desktop front end: a real window, keyboard and pointer, audio output.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/player.h"

namespace desktop {

// Feeds scripted input into a windowed run, or records what the player did.
class Driver {
 public:
  virtual ~Driver() = default;
  // Before each frame cycle; may deliver input to the player.
  virtual void beforeFrame(rt::Player&) {}
  // After each frame cycle.
  virtual void afterFrame(rt::Player&) {}
  // Input the window delivered since the last frame (for recording).
  virtual void onKey(bool /*down*/, int /*code*/) {}
  virtual void onMouseMove(double /*x*/, double /*y*/) {}
  virtual void onMouseButton(bool /*down*/) {}
};

struct Options {
  uint32_t seed = 1;
  std::string dataDir;
  std::string musicDir;
  std::string artDir;
  std::string soundDir;
  std::string prebuiltDir;  // the long sounds made at build time
  Driver* driver = nullptr;
  // Trace events with the number of frame cycles completed.
  std::function<void(uint64_t frame, const std::string&)> trace;
};

// Opens the window and plays until EXIT or the window is closed. Returns the
// process exit status (1 with a one-line message when there is no display).
int run(const rt::Library& lib, const Options& opts);

}  // namespace desktop
