// Starts the game: builds the library of clips and runs it headless or in a
// window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/automation.h"

namespace app {

struct LaunchOptions {
  bool headless = false;
  std::string scriptFile;
  std::vector<Command> script;
  std::string recordFile;
  std::optional<uint32_t> seed;
  std::string dataDir;
};

// Where the program's own files live: the directory of the executable.
std::string programDir(const char* argv0);
// The assets beside the program, else those of the source tree.
std::string assetDir(const std::string& programDir);
// The user's data directory for the save records (created when missing).
std::string defaultDataDir();

int launch(const LaunchOptions& o, const char* argv0);

// A headless run of a parsed script; returns the exit status.
int runHeadless(const rt::Library& lib, const LaunchOptions& o, const std::string& progDir,
                const std::string& artDir, std::ostream& out, std::ostream& err);

}  // namespace app
