/*
 * Passes the shared symbol library on to the builder of the stage openings, which defines their
 * clips and places them on the root timeline.
 */
#include "game/game.h"
#include "stages/start.h"

namespace game {

void buildStages(rt::Library& lib) { start::buildStart(lib); }

}  // namespace game
