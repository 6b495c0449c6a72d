/*
 * Fills one library with the screens' symbols, in main-timeline order.
 */
#include "game/screens.h"

namespace game {

void buildScreens(rt::Library& lib) {
  buildIntro(lib);
  buildStory(lib);
  buildTitle(lib);
  buildCredits(lib);
  buildGameOver(lib);
}

}  // namespace game
