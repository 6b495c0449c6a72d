#include "game/game.h"

namespace game {

void buildEnemies(rt::Library&) {}

}  // namespace game
