// Starts the game: builds the library of clips and runs it headless or in a
// window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/automation.h"
#include "app/settings.h"
#include "app/setup.h"
#include "runtime/desktop/desktop.h"

namespace app {

struct LaunchOptions {
  bool headless = false;
  std::string scriptFile;
  std::vector<Command> script;
  std::string recordFile;
  std::optional<uint32_t> seed;
  std::string dataDir;
  std::string configFile;        // the settings file; empty for the usual one
  bool reducedFlashing = false;  // for this run, whatever the settings say
};

// Where the program's own files live: the directory of the executable.
std::string programDir(const char* argv0);

// An install (the data directory at its place relative to the program),
// else the build tree (music beside the program, drawings in the sources).
Layout findLayout(const std::string& programDir);
// The user's data directory for the save records ($XDG_DATA_HOME/murkvale,
// else ~/.local/share/murkvale); empty when neither can be found.
std::string defaultDataDir();

// The settings as the window takes them.
void applySettings(const Settings& s, desktop::Options& d);
// What the window reports into the settings: its size, full screen and
// sound as it closes; with menu, also the picture and the keys its
// settings menu changed.
void keepFromWindow(const desktop::Final& f, Settings& s, bool menu);
// Where screenshots go: the desktop's pictures folder ($XDG_PICTURES_DIR,
// user-dirs.dirs), else ~/Pictures.
std::string picturesDir();

int launch(LaunchOptions o, const char* argv0);

// A headless run of a parsed script; returns the exit status.
int runHeadless(const rt::Library& lib, LaunchOptions o, const Layout& layout, std::ostream& out, std::ostream& err);

}  // namespace app
