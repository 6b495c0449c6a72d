// The desktop front end: a real window, keyboard and pointer, audio output.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/player.h"
#include "runtime/render/render.h"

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
  // The window sent the main timeline to a frame (Quit to title), by label.
  virtual void onGoto(const std::string& /*frame*/) {}
};

// What a key does in the window: send a code to the game, or act on the
// window itself (those never reach the game).
struct Binding {
  enum What { Code, Pause, Mute, Fullscreen, Screenshot } what = Code;
  int code = 0;
};
// P pauses, M mutes, F11 toggles full screen, F12 takes a screenshot.
std::map<int, Binding> defaultBindings();

// How the window was left, or stands after a change in its settings menu.
struct Final {
  int width = 0, height = 0;  // the last size out of full screen
  bool fullscreen = false;
  int volume = 100;
  int musicVolume = 100, effectsVolume = 100;
  bool muted = false;
  render::Style style;
  std::map<int, Binding> keys;  // by SDL key code, as in Options
};

// A choice of the game's own menus that the window marks while it is the
// one in force: the button at path (from the main timeline) stands for a
// picture quality, or for full screen on or off.
struct ChoiceMark {
  enum Of { Quality, Fullscreen } of = Quality;
  std::string path;
  std::string value;  // "LOW", "MEDIUM", "BEST"; "true", "false"
};

struct Options {
  uint32_t seed = 1;
  std::string dataDir;
  std::string musicDir;
  std::string artDir;
  std::string soundDir;
  std::string prebuiltDir;  // the long sounds made at build time
  Driver* driver = nullptr;
  // The player's settings.
  int windowWidth = 0, windowHeight = 0;  // 0: from the desktop's size
  std::optional<bool> fullscreen;         // unset: as the game asks
  render::Style style;
  int volume = 100;                            // percent, of everything
  int musicVolume = 100, effectsVolume = 100;  // percent
  bool muted = false;
  std::map<int, Binding> keys = defaultBindings();  // by SDL key code
  std::string screenshotDir;                        // where F12 writes
  std::string padMappings;                          // a controller database file, if any
  std::vector<ChoiceMark> marks;                    // shown whenever their buttons are
  Final* final = nullptr;                           // filled as the window closes
  // Called once as the window closes, final filled, before the sound device
  // closes (which may take a while, or be given up on).
  std::function<void()> closing;
  // Told every change made in the settings menu, to be kept at once.
  std::function<void(const Final&)> changed;
  // Trace events with the number of frame cycles completed.
  std::function<void(uint64_t frame, const std::string&)> trace;
};

// Opens the window and plays until EXIT or the window is closed. Returns the
// process exit status (1 with a one-line message when there is no display).
int run(const rt::Library& lib, const Options& opts);

}  // namespace desktop
