// Starts the game: builds the library of clips and runs it headless or in a
// window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/automation.h"
#include "app/settings.h"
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

// Where the game reads its files, found from the executable's own directory
// so that the build tree, an install and a moved install all work from any
// working directory.
struct Layout {
  std::string artDir;       // the SVG drawings
  std::string soundDir;     // the sound definitions
  std::string musicDir;     // the two external music files
  std::string prebuiltDir;  // the long sounds made at build time
};
// An install (the data directory at its place relative to the program),
// else the build tree (music beside the program, drawings in the sources).
Layout findLayout(const std::string& programDir);
// The user's data directory for the save records (created when missing).
std::string defaultDataDir();

// The settings as the window takes them.
void applySettings(const Settings& s, desktop::Options& d);
// Where screenshots go: the desktop's pictures folder ($XDG_PICTURES_DIR,
// user-dirs.dirs), else ~/Pictures.
std::string picturesDir();

// The game's clips with their drawings, as every run builds them. Empty when
// built, else one line saying what is broken.
std::string buildGame(rt::Library& lib, const Layout& layout);
// The player of a headless run, but for its host and trace: a tool that
// steps the game itself builds it so, and its scripts replay the same game.
rt::PlayerOptions headlessPlayer(uint32_t seed, const std::string& dataDir, const Layout& layout);

int launch(LaunchOptions o, const char* argv0);

// A headless run of a parsed script; returns the exit status.
int runHeadless(const rt::Library& lib, LaunchOptions o, const Layout& layout, std::ostream& out, std::ostream& err);

}  // namespace app
