/*
 * Builds the clip library, turning a thrown std::exception into the returned text, and fills in
 * headless player options.
 */
#include "app/setup.h"

#include "game/game.h"

namespace app {

std::string buildGame(rt::Library& lib, const Layout& layout) {
  try {
    game::build(lib);
  } catch (const std::exception& e) {
    return e.what();
  }
  // Drawings load only once the clips pass this check, and the first failure is the one returned.
  if (auto why = lib.check(); !why.empty()) return why;
  if (auto why = lib.loadArt(layout.artDir); !why.empty()) return "broken asset " + why;
  return {};
}

rt::PlayerOptions headlessPlayer(uint32_t seed, const std::string& dataDir, const Layout& layout) {
  rt::PlayerOptions po;
  po.seed = seed;
  po.dataDir = dataDir;
  po.musicDir = layout.musicDir;
  return po;
}

}  // namespace app
