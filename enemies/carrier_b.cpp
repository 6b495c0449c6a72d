// The carrier `b` (stage 2), placed as `bq` on stages 3 to 5: a swinging,
// spinning creature drifting by `gho1`, `gho2`, turned only by the walls.
// Four strikes on `b2.b3` wreck it.
#include "enemies/parts.h"
#include "game/kind.h"
#include "game/names.h"

namespace enemies {

namespace {

using namespace game;

void build(rt::Library& lib) {
  buildWeakSpot(lib, "enemies.b.b3", "enemies/b3", 21);
  buildBody(lib, "enemies.b.b2", "enemies/b2", "b3", "enemies.b.b3", {});
  // One bar wrecks whichever of the two placements the stage holds.
  buildHealthBar(lib, "enemies.b.blood", 5, {inst::kCarrierB, inst::kCarrierBQ});
  buildCarrier(lib, {.symbol = "enemies.b",
                     .body = "enemies.b.b2",
                     .bodyName = {"b2"},
                     .bodyAt = {.x = 47.5, .y = 40.0},
                     .bodyHandlers = swing(26, 1),
                     .bar = "enemies.b.blood",
                     .frogs = {{"frog2", 51.5, 39.0, 60, var::kFrogBX, var::kFrogBY, true}},
                     .burstY = 66,
                     .wrecked = [](rt::Ref self) {
                       rt::Ref root = self.root();
                       var::kDriftBX.set(root, 0);
                       var::kDriftBY.set(root, 0);
                       oneLess(root);
                     }});
}

rt::Handlers handlers(const Row&, const Stage&) {
  rt::Handlers h;
  h.enterFrame = [](rt::Ref self) {
    rt::Ref root = self.root();
    self.setX(self.x() + var::kDriftBX.of(root));
    self.setY(self.y() + var::kDriftBY.of(root));
  };
  return h;
}

GAME_KIND(Kind{.id = "carrierB", .build = build, .symbol = "enemies.b", .phase = Phase::Enemies, .handlers = handlers});

}  // namespace

}  // namespace enemies
