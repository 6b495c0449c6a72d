#include "game/game.h"

namespace game {

void buildStages(rt::Library&) {}

}  // namespace game
