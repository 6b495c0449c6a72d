// The final stage's boss `enem`: a helicopter that sweeps left across the
// top of the stage, turns below its left edge, comes back along the bottom,
// waits beyond the right edge while the escorts strike and sets off again.
// Its sensor `hal` halts it over the hero to charge its beam and drop the
// ground blast. Ten strikes on its weak spot destroy it; each of the first
// eight lets one frog holder go where the boss is.
#include <cmath>
#include <string>

#include "enemies/boss.h"
#include "enemies/parts.h"
#include "game/kind.h"
#include "game/names.h"

namespace enemies {

namespace {

using namespace game;
using namespace boss;

constexpr double kBob = 15;                      // the body's bob, in the boss's units
constexpr double kLeftTurn = -90;                // beyond this the top pass turns into the bottom one
constexpr double kRightTurn = 800;               // beyond this it waits for the escorts
constexpr double kBottomY = 400;                 // the bottom pass, its body down to the ground
constexpr double kTopY = 100;                    // every top pass after the first
constexpr double kBottomSpeed = 9;               // rightward, along the bottom
constexpr double kTilt = 4;                      // degrees it leans on the bottom pass
constexpr int kRotorFrames = 95;                 // 1 still, 2..83 running, 84..95 the strike
constexpr int kChargeFrames = 12;                // the last one lights the beam
constexpr int kBarFrames = 11;                   // full, one step a hit, empty on the tenth
constexpr int kFrogHits = 8;                     // hits that each let a frog go
constexpr int kSensorFrames = kPauseFrames + 1;  // frames 2 on sense nothing: see below
constexpr Inst kSensor{"hal"};
constexpr Inst kBody{"hele1"};
constexpr Inst kRotor{"hele2"};
constexpr Inst kSpot{"zarbe"};
constexpr Inst kBeam{"plasma"};

std::string holder(int n) { return "v" + std::to_string(n); }

// --- the sensor: the attack --------------------------------------------------------

// The line under the boss senses on its frame 1 only (quirk::kSensorSensesOnFrameOne). A strike sends it
// through frames with nothing to sense, back to frame 1 as the pause ends,
// so standing under the halted boss cannot stretch the pause, and the
// bottom pass, which holds it on frame 2, never halts the boss at all.
void sense(rt::Ref self) {
  rt::Ref root = self.root();
  if (!self.hitTest(find(root, inst::kHero))) return;
  findPart(root, inst::kBossCharge).play();
  find(root, inst::kAttackPause).play();
  findPart(root, inst::kBossRotor).gotoAndPlay(kRotorStrike);
  rt::Ref blast = find(root, inst::kGroundBlast);
  blast.setX(self.parent().x());
  blast.play();
  self.gotoAndPlay(2);
}

// --- the circuit -----------------------------------------------------------------

void circuit(rt::Ref self) {
  self.setX(self.x() + bossVar::kRight.of(self));
  self.setX(self.x() - bossVar::kLeft.of(self));
  rt::Ref root = self.root();
  // Parts may be gone with the boss's explosion: reached quietly.
  if (self.x() < kLeftTurn) {
    game::prop::kRotation.set(self, game::prop::kRotation.of(self) + kTilt);
    self.find(std::string(kBody.name) + "." + kRotor.name).gotoAndPlay(kRotorRun);
    findPart(self, kSensor).gotoAndStop(2);
    bossVar::kLeft.set(self, 0);
    self.setY(kBottomY);
    bossVar::kRight.set(self, kBottomSpeed);
    find(root, inst::kShake).play();
  }
  if (self.x() > kRightTurn) {
    bossVar::kRight.set(self, 0);
    find(root, inst::kEscortTimer).play();
    game::prop::kRotation.set(self, 0);
    findPart(self, kSensor).gotoAndStop(1);
    self.setY(kTopY);
  }
}

rt::Handlers handlers(const Row&, const Stage&) {
  rt::Handlers h;
  h.load = [](rt::Ref self) {
    bossVar::kLeft.set(self, 0);
    bossVar::kRight.set(self, 0);
  };
  h.enterFrame = circuit;
  return h;
}

// --- destruction -------------------------------------------------------------------

void destroyed(rt::Ref self) {
  rt::Ref root = self.root();
  for (int n = 1; n <= kFrogHits; ++n) find(root, holder(n)).gotoAndStop(1);
  find(root, inst::kClearBanner).gotoAndStop(2);
  rt::Ref wreck = find(root, inst::kBossWreck);
  wreck.setX(self.x());
  wreck.play();
  var::kFinalFrogsLeft.set(root, var::kFinalFrogsLeft.of(root) - 1);
  find(root, inst::kGlare).play();
}

// --- the symbols -------------------------------------------------------------------

void art(rt::Library& lib, const char* name) {
  drawing(lib, std::string("boss.art.") + name, std::string("boss/") + name);
}

void buildRotor(rt::Library& lib) {
  art(lib, "rotor");
  art(lib, "rotor_hot");
  rt::Symbol& r = lib.clip("boss.hele2", kRotorFrames);
  r.script(1, [](rt::Ref self) { self.stop(); });
  r.script(kRotorStrike - 1, [](rt::Ref self) { self.gotoAndPlay(kRotorRun); });
  r.script(kRotorFrames, [](rt::Ref self) { self.gotoAndPlay(kRotorStrike); });
  r.place({.depth = 1, .symbol = "boss.art.rotor", .first = 1, .last = 1});
  // Seen from the side, turning blades shrink and swell; the strike spins
  // them faster and hotter.
  rt::Placement run{.depth = 1, .symbol = "boss.art.rotor", .first = kRotorRun, .last = kRotorStrike - 1};
  for (int f = kRotorRun; f < kRotorStrike; ++f)
    run.keys.push_back({f, {.xscale = 100 * std::cos((f - kRotorRun) * 1.1)}});
  r.place(std::move(run));
  rt::Placement strike{.depth = 1, .symbol = "boss.art.rotor_hot", .first = kRotorStrike, .last = kRotorFrames};
  for (int f = kRotorStrike; f <= kRotorFrames; ++f)
    strike.keys.push_back({f, {.xscale = 110 * std::cos((f - kRotorStrike) * 1.9)}});
  r.place(std::move(strike));
}

void buildBody(rt::Library& lib) {
  art(lib, "body");
  lib.drawing("boss.art.bodyZone", "", rt::Rect::of(-190, 200, -70, 72));
  lib.clip("boss.hele1.zarbe", 1).place({.depth = 1, .symbol = "boss.art.bodyZone"});
  rt::Symbol& body = lib.clip("boss.hele1", 1);
  body.place({.depth = 1, .symbol = "boss.art.body"});
  body.place({.depth = 2, .name = kRotor.name, .symbol = "boss.hele2", .tf = {.x = -20, .y = -97}});
  body.place({.depth = 3, .name = "zarbe", .symbol = "boss.hele1.zarbe"});
}

void buildSpot(rt::Library& lib) {
  art(lib, "spot");
  rt::Symbol& s = lib.clip("boss.zarbe", kSpotHidden);
  s.script(1, [](rt::Ref self) { self.stop(); });
  s.place({.depth = 1, .symbol = "boss.art.spot"});
}

void buildSensor(rt::Library& lib) {
  // About 286 px under the boss at its scale: 510 of its units.
  lib.drawing("boss.art.sensor", "", rt::Rect::of(-3, 3, 0, 510));
  rt::Symbol& s = lib.clip("boss.hal", kSensorFrames);
  s.script(1, [](rt::Ref self) { self.stop(); });
  s.place({.depth = 1, .symbol = "boss.art.sensor"});
}

void buildBeam(rt::Library& lib) {
  art(lib, "plasma");
  rt::Symbol& beam = lib.clip("boss.plasma", 2);
  beam.stopEveryFrame();
  beam.place({.depth = 1, .symbol = "boss.art.plasma", .first = 2, .last = 2});

  art(lib, "led");
  art(lib, "led_glow");
  rt::Symbol& led = lib.clip("boss.led", kChargeFrames);
  led.script(1, [](rt::Ref self) { self.stop(); });
  led.script(kChargeFrames, [](rt::Ref self) {
    self.stop();
    findPart(self.root(), inst::kBossBeam).gotoAndStop(2);
  });
  led.place({.depth = 1, .symbol = "boss.art.led", .last = kChargeFrames});
  led.place({.depth = 2,
             .symbol = "boss.art.led_glow",
             .first = 2,
             .last = kChargeFrames,
             .keys = {{2, {.xscale = 20, .yscale = 20, .alpha = 30}}, {kChargeFrames, {}}}});
  lib.clip("boss.plasma2", 1).place({.depth = 1, .name = "led", .symbol = "boss.led"});
}

void buildBar(rt::Library& lib) {
  art(lib, "bar");
  art(lib, "bar_fill");
  rt::Symbol& bar = lib.clip("boss.blood", kBarFrames);
  bar.stopEveryFrame();
  bar.place({.depth = 1, .symbol = "boss.art.bar", .last = kBarFrames});
  // The fill starts at the bar's left end and loses a tenth a hit.
  for (int f = 1; f < kBarFrames; ++f)
    bar.place({.depth = 2,
               .symbol = "boss.art.bar_fill",
               .first = f,
               .last = f,
               .tf = {.x = -60, .xscale = 100.0 * (kBarFrames - f) / (kBarFrames - 1)}});
  for (int n = 1; n <= kFrogHits; ++n)
    bar.script(n + 1, [n](rt::Ref self) {
      rt::Ref v = find(self.root(), holder(n));
      v.setX(self.parent().x());
      v.gotoAndStop(2);
    });
  // One hit from destroyed: its explosion is pictured ahead.
  bar.script(kBarFrames - 1, [](rt::Ref self) { self.parent().foresee(2); });
  bar.script(kBarFrames, [](rt::Ref self) { self.parent().gotoAndStop(2); });
}

void build(rt::Library& lib) {
  buildShared(lib);
  buildRotor(lib);
  buildBody(lib);
  buildSpot(lib);
  buildSensor(lib);
  buildBeam(lib);
  buildBar(lib);

  rt::Symbol& s = lib.clip("boss.enem", 2);
  s.stopEveryFrame();
  s.place({.depth = 1, .name = kSensor.name, .symbol = "boss.hal", .handlers = {.enterFrame = sense}});
  s.place({.depth = 2, .name = kBeam.name, .symbol = "boss.plasma"});
  s.place({.depth = 3, .name = kBody.name, .symbol = "boss.hele1", .handlers = swing(kBob)});
  s.place({.depth = 4, .name = "plasma2", .symbol = "boss.plasma2", .tf = {.x = 0, .y = 66}});
  s.place({.depth = 5, .name = kSpot.name, .symbol = "boss.zarbe"});
  s.place({.depth = 6,
           .name = inst::kBurstPart.name,
           .symbol = kBurst,
           .tf = {.x = -82, .y = -76, .xscale = 180, .yscale = 180}});
  s.place({.depth = 7, .name = inst::kHealthBarPart.name, .symbol = "boss.blood", .tf = {.x = 110, .y = 104}});
  // Destroyed: the explosion and its smoke where the boss was.
  s.place({.depth = 1, .symbol = kWreck, .first = 2, .last = 2, .tf = {.xscale = 420, .yscale = 420}});
  s.place({.depth = 2, .symbol = kSmoke, .first = 2, .last = 2, .tf = {.y = -30, .xscale = 420, .yscale = 420}});
  s.script(2, destroyed);
}

GAME_KIND(Kind{.id = "boss", .build = build, .symbol = "boss.enem", .phase = Phase::Enemies, .handlers = handlers});

}  // namespace

}  // namespace enemies
