// The end of the flight: the frog formation `mm` that the course releases,
// its frogs broken on the ship's ram, "KILL  ALL  THE  FROGS", the goal line
// far left of the stage that the formation's leading strip crosses, and the
// timer `mv` that starts the closing fade. The formation ends the flight on
// time whether its frogs are broken or not: the strip carries its box
// (quirk::kFormationStripEndsFlight).
#include <string>

#include "enemies/parts.h"
#include "game/kind.h"
#include "game/look.h"
#include "game/motion.h"
#include "game/names.h"
#include "runtime/player.h"
#include "stages/slide.h"

namespace stages {

namespace {

using namespace game;

constexpr double kFrogTurn = 3;  // degrees a frame, for the frogs that turn
constexpr int kGoalFrames = 110;

struct FormationFrog {
  const char* name;
  double x, y;
  double bob;  // 0: it turns instead
};
// Spread over some 2,100 pixels behind the leading strip.
constexpr FormationFrog kFrogs[] = {
    {"s2", 200, 300, 30},   {"s3", 400, 225, 80},  {"s4", 600, 120, 0},   {"s5", 790, 360, 0},
    {"s6", 990, 200, 0},    {"s7", 1200, 225, 80}, {"s8", 1420, 90, 0},   {"s9", 1630, 380, 0},
    {"s10", 1850, 225, 80}, {"s11", 2080, 150, 0}, {"s12", 2300, 320, 0},
};

// A frog's harmful part on the ram: the stage shakes, the hull's tally lamps
// one more, and the frog bursts.
void partFrame(rt::Ref self) {
  rt::Ref root = self.root();
  if (!self.hitTest(find(root, inst::kFrontWeapon))) return;
  find(root, inst::kShake).play();
  find(root, inst::kHullPicture).play();
  self.parent().gotoAndStop(2);
}

// The formation scrolls by the root number the course sets as it releases it.
void formationFrame(rt::Ref self) {
  double step = var::kFormationSpeed.of(self.root());
  if (step == step) self.setX(self.x() - step);  // unset moves nothing
}

void goalFrame(rt::Ref self) {
  if (self.currentFrame() != 1) return;
  rt::Ref root = self.root();
  if (!self.hitTest(find(root, inst::kFormation))) return;
  find(root, inst::kWellDone).play();
  find(root, inst::kGoalTimer).play();
  self.gotoAndStop(2);
}

void build(rt::Library& lib) {
  enemies::buildShared(lib);
  lib.drawing("flight.art.frog", "flight/formation_frog");
  // Drawings run no handlers: the harmful part is a clip around its box.
  lib.drawing("flight.art.sx", "", rt::Rect::of(-17, 17, -18, 20));
  lib.clip("flight.sx", 1).place({.depth = 1, .symbol = "flight.art.sx", .tf = {.alpha = kHiddenAlpha}});
  rt::Symbol& frog = lib.clip("flight.frog", 2);
  frog.stopEveryFrame();
  frog.place({.depth = 1, .symbol = "flight.art.frog"});
  frog.place({.depth = 2, .name = "sx", .symbol = "flight.sx", .handlers = {.enterFrame = partFrame}});
  frog.place({.depth = 1, .symbol = enemies::kWreck, .first = 2, .last = 2});
  frog.script(2, [](rt::Ref self) { find(self.root(), inst::kGlare).play(); });

  lib.drawing("flight.art.strip", "", rt::Rect::of(0, 95, -180, 460));
  rt::Symbol& mm = lib.clip("flight.mm", 2);
  mm.stopEveryFrame();
  mm.place({.depth = 1, .symbol = "flight.art.strip", .first = 2, .last = 2, .tf = {.alpha = kHiddenAlpha}});
  int depth = 2;
  for (const FormationFrog& f : kFrogs)
    mm.place({.depth = depth++,
              .name = f.name,
              .symbol = "flight.frog",
              .first = 2,
              .last = 2,
              .tf = {.x = f.x, .y = f.y, .xscale = 90, .yscale = 90},
              .handlers = f.bob != 0 ? swing(f.bob) : spin(kFrogTurn)});

  // The goal line: from y -352.6 to 649, a pixel wide about its x.
  lib.drawing("flight.art.goal", "", rt::Rect::of(-0.5, 0.5, -352.6, 649));
  rt::Symbol& goal = lib.clip("flight.goal", 2);
  goal.stopEveryFrame();
  goal.place({.depth = 1, .symbol = "flight.art.goal", .tf = {.alpha = kHiddenAlpha}});

  rt::Symbol& mv = lib.clip("flight.mv", kGoalFrames);
  mv.script(1, [](rt::Ref self) { self.stop(); });
  mv.script(kGoalFrames, [](rt::Ref self) {
    self.stop();
    find(self.root(), inst::kFlightFade).play();
  });

  // "KILL  ALL  THE  FROGS" crosses as "WELL   DONE  !" does, in the frogs'
  // own orange.
  rt::TextStyle ink = rt::textStyle(28, 0xff9a3f, rt::Align::Center, true);
  lib.text("flight.text.killAll", rt::Rect::of(-200, 200, -20, 20), "KILL  ALL  THE  FROGS", ink);
  slideClip(lib, "flight.akhar2", "flight.text.killAll", "killall", 760, -210);
}

rt::Handlers formationHandlers(const Row&, const Stage&) { return {.enterFrame = formationFrame}; }
rt::Handlers goalHandlers(const Row&, const Stage&) { return {.enterFrame = goalFrame}; }

GAME_KIND(Kind{
    .id = "formation", .build = build, .symbol = "flight.mm", .phase = Phase::Enemies, .handlers = formationHandlers});
GAME_KIND(Kind{
    .id = "goalLine", .build = build, .symbol = "flight.goal", .phase = Phase::Enemies, .handlers = goalHandlers});
GAME_KIND(Kind{.id = "goalTimer", .build = build, .symbol = "flight.mv"});
GAME_KIND(Kind{.id = "killAll", .build = build, .symbol = "flight.akhar2", .layer = Layer::Front});

}  // namespace

}  // namespace stages
