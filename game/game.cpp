/*
 * Labels the main timeline's frames, then runs the builders that fill the library.
 */
#include "game/game.h"

#include "game/kind.h"

namespace game {

rt::Symbol& root(rt::Library& lib) {
  // The first call creates the timeline and later calls return that same symbol, so builders can
  // add to it in turn.
  if (auto* s = lib.mutableFind(kRoot)) return *s;
  return lib.clip(kRoot, kRootFrames);
}

void build(rt::Library& lib) {
  rt::Symbol& r = root(lib);
  // Screens by label; the rest are reached by number.
  r.label(kTitle, "menu").label(kInterlude1, "l_1").label(kInterlude2, "l_2").label(kInterlude3, "l_3");
  r.label(kInterlude4, "l_4").label(kInterlude5, "l_5").label(kInterlude6, "l_6").label(kLoadScreen, "sar");
  r.label(kCredits, "payan").label(kGameOver, "games");
  buildFlow(lib);
  buildScreens(lib);
  buildStages(lib);
  placeRosters(lib);
}

}  // namespace game
