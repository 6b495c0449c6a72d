// The carrier `a` (stages 3 to 5): a body that spins by `google`, drifting
// by `m1`, `m2` and turned by the walls, with two frogs. Every 220 frames
// its spin winds up to 70 degrees a frame: its weak spot `a2.a3` gives way
// to blades, and only once the spin is back at 2 can it be struck again.
// The two off-stage clips that drive the spin are kinds of their own here.
#include <cmath>

#include "enemies/parts.h"
#include "game/kind.h"
#include "game/look.h"
#include "game/names.h"

namespace enemies {

namespace {

using namespace game;

double numOr0(const rt::Ref& r, Var<double> name) {
  double v = name.of(r);
  return std::isnan(v) ? 0 : v;
}

void build(rt::Library& lib) {
  buildWeakSpot(lib, "enemies.a.a3", "enemies/a3", 21);
  drawing(lib, "enemies.a.a2.art", "enemies/a2");
  drawing(lib, "enemies.a.a2.fire", "enemies/a2_fire");
  drawing(lib, "enemies.a.a2.zone", "enemies/a2_zarbe");
  lib.clip("enemies.a.a2.zarbe", 1).place({.depth = 1, .symbol = "enemies.a.a2.zone", .tf = {.alpha = kHiddenAlpha}});
  // Frame 1 the creature with its spot; "fire" the spinning blades. The
  // hurt zone stays in both.
  rt::Symbol& body = lib.clip("enemies.a.a2", 2);
  body.label(2, "fire");
  body.stopEveryFrame();
  body.place({.depth = 1, .symbol = "enemies.a.a2.art"});
  body.place({.depth = 2, .name = "a3", .symbol = "enemies.a.a3"});
  body.place({.depth = 1, .symbol = "enemies.a.a2.fire", .first = 2, .last = 2});
  body.place({.depth = 3, .name = "zarbe", .symbol = "enemies.a.a2.zarbe", .last = 2});

  buildHealthBar(lib, "enemies.a.blood", 4, {inst::kCarrierA});
  buildCarrier(lib, {.symbol = "enemies.a",
                     .body = "enemies.a.a2",
                     .bodyName = {"a2"},
                     .bodyAt = {.x = 47.5, .y = 40.0},
                     .bodyHandlers = swing(30, 0, var::kSpin),
                     .bar = "enemies.a.blood",
                     .frogs = {{"frog3", 64.5, 30.9, 69, var::kFrog3X, var::kFrog3Y},
                               {"frog4", 36.5, 44.0, 69, var::kFrog4X, var::kFrog4Y, true}},
                     .burstY = 69,
                     .shortSmoke = true,
                     .wrecked = [](rt::Ref self) {
                       rt::Ref root = self.root();
                       var::kDriftAX.set(root, 0);
                       var::kDriftAY.set(root, 0);
                       oneLess(root);
                     }});

  // The timer: 220 frames looping from the stage's entry; the spin winds
  // up over its frames 60 to 159.
  rt::Symbol& timer = lib.clip("enemies.spinTimer", 220);
  // The blades' picture is made ahead, a few frames before they come out.
  timer.script(50, [](rt::Ref self) { findPart(self.root(), inst::kBodyA).foresee(2); });
  timer.script(60, [](rt::Ref self) { var::kSpinning.set(self.root(), 1); });
  timer.script(160, [](rt::Ref self) { var::kSpinning.set(self.root(), 0); });
  lib.clip("enemies.spinControl", 1);
}

rt::Handlers carrierHandlers(const Row&, const Stage&) {
  rt::Handlers h;
  h.enterFrame = [](rt::Ref self) {
    rt::Ref root = self.root();
    self.setX(self.x() + var::kDriftAX.of(root));
    self.setY(self.y() + var::kDriftAY.of(root));
  };
  return h;
}

// Winding up adds 1 a frame and shows the blades; winding down takes 2;
// the spin stays between 2 and 70, and the spot returns only at 2. The body
// is gone once the carrier is wrecked, and the control goes on: it is
// reached with findPart.
void spinEachFrame(rt::Ref self) {
  rt::Ref root = self.root();
  const double are = var::kSpinning.of(root);
  double spin = numOr0(root, var::kSpin);
  if (are == 1) {
    spin += 1;
    var::kSpin.set(root, spin);
    findPart(root, inst::kBodyA).gotoAndStop("fire");
  } else if (are == 0) {
    spin -= 2;
    var::kSpin.set(root, spin);
  }
  if (spin >= 70) {
    var::kSpin.set(root, 70);
  } else if (spin <= 2) {
    var::kSpin.set(root, 2);
    findPart(root, inst::kBodyA).gotoAndStop(1);
  }
}

rt::Handlers controlHandlers(const Row&, const Stage&) {
  rt::Handlers h;
  h.enterFrame = spinEachFrame;
  return h;
}

GAME_KIND(Kind{
    .id = "carrierA", .build = build, .symbol = "enemies.a", .phase = Phase::Enemies, .handlers = carrierHandlers});
GAME_KIND(Kind{.id = "spinTimer", .build = build, .symbol = "enemies.spinTimer", .phase = Phase::Enemies});
GAME_KIND(Kind{.id = "spinControl",
               .build = build,
               .symbol = "enemies.spinControl",
               .phase = Phase::Enemies,
               .handlers = controlHandlers});

}  // namespace

}  // namespace enemies
