// The beam turret `ena` (stage 5), riding up and down the right side by the
// root numbers `sorat` and `sorat2`. Idle on frame 1 with its tripwire
// armed; a hero on the line sends it to frame 2, where `farema` charges,
// fires its beam and, on its frame 49, sends the turret back to frame 1 and
// so places a fresh tripwire: the line is dead while it fires.
#include "enemies/parts.h"
#include "game/kind.h"
#include "game/names.h"
#include "game/screens_button.h"

namespace enemies {

namespace {

using namespace game;

constexpr Var<double> kUp = var::kTurretUp;
constexpr Var<double> kDown = var::kTurretDown;
constexpr double kStep = 2.5, kTop = 0, kBottom = 400;
constexpr int kWireFrames = 100;
constexpr int kBeamFrames = 49;
constexpr int kGlowFrom = 27, kBeamFrom = 31, kBeamGone = 36;
constexpr double kBeamTurn = 60;

void build(rt::Library& lib) {
  for (const char* a : {"body", "firing", "wire", "glow", "beam"})
    lib.drawing(std::string("hazards.ena.") + a + ".art", std::string("hazards/ena_") + a);
  lib.clip("hazards.ena.body", 1).place({.depth = 1, .symbol = "hazards.ena.body.art"});

  rt::Symbol& wire = lib.clip("hazards.ena.wire", kWireFrames);
  wire.script(1, [](rt::Ref self) { self.stop(); });
  wire.place({.depth = 1, .symbol = "hazards.ena.wire.art"});

  rt::Symbol& beam = lib.clip("hazards.ena.farema", kBeamFrames);
  beam.script(kBeamFrom, [](rt::Ref self) { startSound(self, "beam"); });
  beam.script(kBeamFrames, [](rt::Ref self) { self.parent().gotoAndStop(1); });
  beam.place({.depth = 1,
              .symbol = "hazards.ena.glow.art",
              .first = kGlowFrom,
              .last = kBeamFrom - 1,
              .keys = {{kGlowFrom, {.xscale = 30, .yscale = 30}}, {kBeamFrom - 1, {}}}});
  beam.place({.depth = 2, .symbol = "hazards.ena.beam.art", .first = kBeamFrom, .last = kBeamGone - 1});

  rt::Handlers wireWatch;
  wireWatch.enterFrame = [](rt::Ref self) {
    if (!self.hitTest(find(self.root(), inst::kHero))) return;
    self.parent().gotoAndStop(2);
    self.play();
  };
  rt::Symbol& s = lib.clip("hazards.ena", 2);
  s.stopEveryFrame();
  s.place({.depth = 1, .symbol = "hazards.ena.body", .first = 1, .last = 1, .handlers = swing(5)});
  s.place({.depth = 2, .name = "wire", .symbol = "hazards.ena.wire", .first = 1, .last = 1, .handlers = wireWatch});
  s.place({.depth = 1, .symbol = "hazards.ena.firing.art", .first = 2, .last = 2});
  s.place({.depth = 2,
           .name = "farema",
           .symbol = "hazards.ena.farema",
           .first = 2,
           .last = 2,
           .tf = {.rotation = kBeamTurn}});
}

rt::Handlers handlers(const Row&, const Stage&) {
  rt::Handlers h;
  h.enterFrame = [](rt::Ref self) {
    patrolStep(self, {.axis = Patrol::Axis::Y,
                      .towardLow = kUp,
                      .towardHigh = kDown,
                      .low = kTop,
                      .high = kBottom,
                      .turnStep = kStep,
                      .onRoot = true});
  };
  return h;
}

GAME_KIND(Kind{
    .id = "beamTurret", .build = build, .symbol = "hazards.ena", .phase = Phase::Enemies, .handlers = handlers});

}  // namespace

}  // namespace enemies
