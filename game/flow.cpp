#include "game/game.h"
#include "runtime/clip.h"

namespace game {

void buildFlow(rt::Library& lib) {
  rt::Symbol& r = root(lib);
  // The main timeline never plays on its own: every screen stops it.
  r.stopEveryFrame();
}

}  // namespace game
