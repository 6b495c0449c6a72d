// The wheel `charkh` (stage 1): a spinning blade round a harmful core `dan`,
// rolling back and forth along the ledge between x 360 and 580.
#include "game/kind.h"
#include "game/motion.h"

namespace enemies {

namespace {

using namespace game;

constexpr Var<double> kLeft{"speed"};    // leftward step
constexpr Var<double> kRight{"speed2"};  // rightward step
constexpr double kStep = 2;
constexpr double kTurnLeft = 360, kTurnRight = 580;
constexpr double kBladeTurn = 35;  // degrees a frame

void build(rt::Library& lib) {
  lib.drawing("hazards.charkh.blade.art", "hazards/charkh_blade");
  lib.drawing("hazards.charkh.dan.art", "hazards/charkh_dan");
  lib.clip("hazards.charkh.blade", 1).place({.depth = 1, .symbol = "hazards.charkh.blade.art"});
  lib.clip("hazards.charkh.dan", 1).place({.depth = 1, .symbol = "hazards.charkh.dan.art"});
  rt::Symbol& s = lib.clip("hazards.charkh", 1);
  s.place({.depth = 1, .symbol = "hazards.charkh.blade", .handlers = game::spin(kBladeTurn)});
  s.place({.depth = 2, .name = "dan", .symbol = "hazards.charkh.dan"});
}

rt::Handlers handlers(const Row&, const Stage&) {
  rt::Handlers h;
  h.load = [](rt::Ref self) {
    kLeft.set(self, kStep);
    kRight.set(self, 0);
  };
  h.enterFrame = [](rt::Ref self) {
    patrolStep(self, {.axis = Patrol::Axis::X,
                      .towardLow = kLeft,
                      .towardHigh = kRight,
                      .low = kTurnLeft,
                      .high = kTurnRight,
                      .turnStep = kStep});
  };
  return h;
}

GAME_KIND(Kind{
    .id = "wheel", .build = build, .symbol = "hazards.charkh", .phase = Phase::Enemies, .handlers = handlers});

}  // namespace

}  // namespace enemies
