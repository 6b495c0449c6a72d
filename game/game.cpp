#include "game/game.h"

namespace game {

rt::Symbol& root(rt::Library& lib) {
  if (auto* s = lib.mutableFind(kRoot)) return *s;
  return lib.clip(kRoot, kRootFrames);
}

void build(rt::Library& lib) {
  rt::Symbol& r = root(lib);
  // Screens by label; the rest are reached by number.
  r.label(3, "menu").label(5, "l_1").label(7, "l_2").label(9, "l_3").label(11, "l_4");
  r.label(13, "l_5").label(16, "l_6").label(18, "sar").label(19, "payan").label(20, "games");
  buildFlow(lib);
  buildScreens(lib);
  buildStages(lib);
  buildPlayer(lib);
  buildEnemies(lib);
}

}  // namespace game
