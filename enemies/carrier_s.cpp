// The carrier `s` (stages 1, 2, 4 and 5): a swinging, spinning creature
// carrying one frog, patrolling left and right. Three strikes on its weak
// spot `s2.s3` wreck it.
#include "enemies/parts.h"
#include "game/kind.h"
#include "game/names.h"

namespace enemies {

namespace {

using namespace game;

constexpr Var<double> kSpeed = clipVar::kStep;          // rightward step
constexpr Var<double> kSpeedBack = clipVar::kStepBack;  // leftward step
constexpr double kLaterLegs = 5;                        // the step of every leg after the first

void build(rt::Library& lib) {
  buildWeakSpot(lib, "enemies.s.s3", "enemies/s3", 20);
  buildBody(lib, "enemies.s.s2", "enemies/s2", "s3", "enemies.s.s3", {});
  buildHealthBar(lib, "enemies.s.blood", 4, {inst::kCarrierS});
  buildCarrier(lib, {.symbol = "enemies.s",
                     .body = "enemies.s.s2",
                     .bodyName = {"s2"},
                     .bodyAt = {.x = 47.5, .y = 40.0},
                     .bodyHandlers = swing(30, 1),
                     .bar = "enemies.s.blood",
                     .frogs = {{"frog", 52.2, 39.0, 60, var::kFrogSX, var::kFrogSY}},
                     .wrecked = [](rt::Ref self) {
                       kSpeed.set(self, 0);
                       kSpeedBack.set(self, 0);
                       oneLess(self.root());
                     }});
}

// The first leg runs right at the stage's own speed, every later one at 5;
// `bound` is where it turns back.
rt::Handlers handlers(const Row& row, const Stage&) {
  rt::Handlers h;
  h.load = [speed = row.params.get(game::param::kSpeed)](rt::Ref self) {
    kSpeedBack.set(self, 0);
    kSpeed.set(self, speed);
  };
  h.enterFrame = [bound = row.params.get(game::param::kBound)](rt::Ref self) {
    patrolStep(self, {.axis = Patrol::Axis::X,
                      .towardLow = kSpeedBack,
                      .towardHigh = kSpeed,
                      .low = 0,
                      .high = bound,
                      .turnStep = kLaterLegs,
                      .inclusive = true,
                      .lowFirst = false});
  };
  return h;
}

GAME_KIND(Kind{.id = "carrierS", .build = build, .symbol = "enemies.s", .phase = Phase::Enemies, .handlers = handlers});

}  // namespace

}  // namespace enemies
