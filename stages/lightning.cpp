// Stage 5's lightning: a white sheet over the whole stage flickers on
// frames 5 to 11 of a 107-frame loop, the thunder rolling from frame 5.
#include "game/kind.h"
#include "game/look.h"
#include "game/screens_button.h"

namespace stages {

namespace {

void build(rt::Library& lib) {
  // A full-stage flash: reduced flashing softens it.
  lib.drawing("stage.art.lightning", "stage/lightning").flash = true;
  rt::Symbol& s = lib.clip("stage.lightning", 107);
  s.script(5, [](rt::Ref self) { game::startSound(self, "thunder"); });
  const double alphas[] = {36, 110, 255, 77, 159, 34, 204};
  for (int f = 5; f <= 11; ++f)
    s.place({.depth = 1,
             .symbol = "stage.art.lightning",
             .first = f,
             .last = f,
             .tf = {.alpha = game::alphaOf255(alphas[f - 5])}});
}

GAME_KIND(game::Kind{.id = "lightning", .build = build, .symbol = "stage.lightning", .layer = game::Layer::Front});

}  // namespace

}  // namespace stages
