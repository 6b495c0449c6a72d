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

constexpr const char* kDown = "speedz";
constexpr const char* kUp = "speedxxz";
constexpr const char* kAngle = "n";
// The stage-6 orbit, kept on the clip as the game keeps it.
constexpr const char* kRadius = "radius";
constexpr const char* kCentreX = "centerX";
constexpr const char* kCentreY = "centerY";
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
                     .bodyName = "s2",
                     .bodyAt = {.x = 40.9, .y = 39.3, .rotation = -28},
                     .bodyHandlers = swing(30, 1),
                     .bar = "enemies.z.blood",
                     .frogs = {{"frogx", 52.2, 39.0, 60, var::kFrogZX.name, var::kFrogZY.name}},
                     .wrecked = [](rt::Ref self) {
                       var::kOrbitRate.set(self.root(), 0);
                       self.set(kDown, 0);
                       self.set(kUp, 0);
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
  double n = self.num(kAngle) + var::kOrbitRate.of(self.root());
  self.set(kAngle, n);
  self.setX(std::cos(n) * self.num(kRadius) + self.num(kCentreX));
  self.setY(std::sin(n) * self.num(kRadius) + self.num(kCentreY));
}

rt::Handlers handlers(const Row& row, const Stage&) {
  rt::Handlers h;
  if (row.params.get(game::param::kOrbit) != 0) {
    h.load = [](rt::Ref self) {
      self.set(kAngle, 0);
      self.set(kRadius, kOrbitRadius);
      self.set(kCentreX, kOrbitCentreX);
      self.set(kCentreY, kOrbitCentreY);
    };
    h.enterFrame = orbit;
  } else {
    h.load = [](rt::Ref self) {
      self.set(kDown, 3);
      self.set(kUp, 0);
    };
    h.enterFrame = patrol;
  }
  return h;
}

GAME_KIND(Kind{.id = "carrierZ", .build = build, .symbol = "enemies.z", .phase = Phase::Enemies, .handlers = handlers});

}  // namespace

}  // namespace enemies
