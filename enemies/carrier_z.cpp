// The carrier `z`: the layout of `s`, its body turned; on stage 2 it
// patrols up and down, on stage 6 it orbits the stage, faster after each
// strike. Three strikes on `s2.s3` wreck it.
#include <cmath>

#include "enemies/parts.h"
#include "game/kind.h"
#include "game/names.h"

namespace enemies {

namespace {

using namespace game;

constexpr Var<double> kDown = clipVar::kStepDown;
constexpr Var<double> kUp{"speedxxz"};
constexpr Var<double> kAngle = clipVar::kOrbitAngle;
// The stage-6 orbit, kept on the clip as the game keeps it.
constexpr Var<double> kRadius = clipVar::kOrbitRadius;
constexpr Var<double> kCentreX{"centerX"};
constexpr Var<double> kCentreY{"centerY"};
constexpr double kOrbitRadius = 200, kOrbitCentreX = 250, kOrbitCentreY = 200;
constexpr double kPatrolTop = 50, kPatrolBottom = 350;  // stage 2's patrol turns at these
constexpr double kLaterLegs = 5;                        // the step of every leg after the first

void build(rt::Library& lib) {
  buildWeakSpot(lib, "enemies.z.s3", "enemies/s3", 20);
  buildBody(lib, "enemies.z.s2", "enemies/s2", "s3", "enemies.z.s3", {});
  // Each of the first two strikes quickens the orbit.
  buildHealthBar(lib, "enemies.z.blood", 4, {inst::kCarrierZ},
                 {{2, [](rt::Ref self) { var::kOrbitRate.set(self.root(), 0.05); }},
                  {3, [](rt::Ref self) { var::kOrbitRate.set(self.root(), 0.08); }}});
  buildCarrier(lib, {.symbol = "enemies.z",
                     .body = "enemies.z.s2",
                     .bodyName = {"s2"},
                     .bodyAt = {.x = 40.9, .y = 39.3, .rotation = -28},
                     .bodyHandlers = swing(30, 1),
                     .bar = "enemies.z.blood",
                     .frogs = {{"frogx", 52.2, 39.0, 60, var::kFrogZX, var::kFrogZY}},
                     .wrecked = [](rt::Ref self) {
                       var::kOrbitRate.set(self.root(), 0);
                       kDown.set(self, 0);
                       kUp.set(self, 0);
                       oneLess(self.root());
                     }});
}

void patrol(rt::Ref self) {
  patrolStep(self, {.axis = Patrol::Axis::Y,
                    .towardLow = kUp,
                    .towardHigh = kDown,
                    .low = kPatrolTop,
                    .high = kPatrolBottom,
                    .turnStep = kLaterLegs,
                    .inclusive = true,
                    .lowFirst = false});
}

// About a centre of (250, 200) at a radius of 200, clockwise on screen.
void orbit(rt::Ref self) {
  double n = kAngle.of(self) + var::kOrbitRate.of(self.root());
  kAngle.set(self, n);
  self.setX(std::cos(n) * kRadius.of(self) + kCentreX.of(self));
  self.setY(std::sin(n) * kRadius.of(self) + kCentreY.of(self));
}

rt::Handlers handlers(const Row& row, const Stage&) {
  rt::Handlers h;
  if (row.params.get(game::param::kOrbit) != 0) {
    h.load = [](rt::Ref self) {
      kAngle.set(self, 0);
      kRadius.set(self, kOrbitRadius);
      kCentreX.set(self, kOrbitCentreX);
      kCentreY.set(self, kOrbitCentreY);
    };
    h.enterFrame = orbit;
  } else {
    h.load = [](rt::Ref self) {
      kDown.set(self, 3);
      kUp.set(self, 0);
    };
    h.enterFrame = patrol;
  }
  return h;
}

GAME_KIND(Kind{.id = "carrierZ", .build = build, .symbol = "enemies.z", .phase = Phase::Enemies, .handlers = handlers});

}  // namespace

}  // namespace enemies
