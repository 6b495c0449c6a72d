/*
 * Builds the hero's symbols first, then places them by name on stage frames.
 */
#include "game/game.h"
#include "player/hero.h"

namespace game {

void buildPlayer(rt::Library& lib) {
  hero::buildHeroSymbols(lib);
  hero::buildWeaponSymbols(lib);
  hero::buildBlockSymbols(lib);
  hero::placeStages(lib);
}

}  // namespace game
