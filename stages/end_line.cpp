// The final stage's `endLine`: an invisible strip beyond the right edge;
// the ending's frog walking into it ends the game.
#include "game/kind.h"
#include "game/look.h"

namespace stages {

namespace {

// The shared hidden box's drawing, 202 x 75 units.
const rt::Rect kBox = rt::Rect::of(0, 202, 0, 75);

void build(rt::Library& lib) {
  lib.drawing("stage.art.endLine", "stage/zone", kBox);
  lib.clip("stage.endLine").place({.depth = 1, .symbol = "stage.art.endLine", .tf = {.alpha = game::kHiddenAlpha}});
}

GAME_KIND(game::Kind{.id = "endLine", .build = build, .symbol = "stage.endLine", .box = kBox});

}  // namespace

}  // namespace stages
