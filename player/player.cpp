#include "game/game.h"

namespace game {

void buildPlayer(rt::Library&) {}

}  // namespace game
