// What every front end does alike to set up a game: its clips and drawings,
// and the player of a headless run. Free of the desktop's libraries, so that
// the web page's build shares it.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/player.h"

namespace app {

// Where the game reads its files, found from the executable's own directory
// so that the build tree, an install and a moved install all work from any
// working directory.
struct Layout {
  std::string artDir;       // the SVG drawings
  std::string soundDir;     // the sound definitions
  std::string musicDir;     // the two external music files
  std::string prebuiltDir;  // the long sounds made at build time
};
// The game's clips with their drawings, as every run builds them. Empty when
// built, else one line saying what is broken.
std::string buildGame(rt::Library& lib, const Layout& layout);
// The player of a headless run, but for its host and trace: a tool that
// steps the game itself builds it so, and its scripts replay the same game.
rt::PlayerOptions headlessPlayer(uint32_t seed, const std::string& dataDir, const Layout& layout);

}  // namespace app
