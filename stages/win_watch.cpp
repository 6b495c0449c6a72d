// The final stage's `winWatch`, off the stage: once the eight frogs have
// dropped and the boss is down (`how` at 0) it plays the parked
// helicopter's clip on into the victory, which moves `how` away from 0.
#include "game/kind.h"
#include "game/names.h"

namespace stages {

namespace {

void watch(rt::Ref self) {
  rt::Ref root = self.root();
  if (game::var::kFinalFrogsLeft.of(root) != 0) return;
  game::find(root, game::inst::kParkedHelicopter).play();
}

void build(rt::Library& lib) { lib.clip("stage.winWatch", 1); }

rt::Handlers handlers(const game::Row&, const game::Stage&) { return {.enterFrame = watch}; }

GAME_KIND(game::Kind{
    .id = "winWatch", .build = build, .symbol = "stage.winWatch", .phase = game::Phase::Items, .handlers = handlers});

}  // namespace

}  // namespace stages
