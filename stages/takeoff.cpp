// The final stage's take-off `hhhh`: played when the hero touches the
// parked helicopter, it lifts the darkness, shows the helicopter rising out
// of the stage and, on its frame 49, sends the boss off with its rotor
// running. It then wraps to its empty frame 1 and stops.
#include "enemies/boss.h"
#include "game/kind.h"
#include "game/names.h"

namespace stages {

namespace {

using namespace game;

constexpr int kFrames = 50;
constexpr int kRises = 2, kGone = 36, kLaunch = 49;
constexpr double kScale = 34;  // the boss's own picture at the parked one's size

void build(rt::Library& lib) {
  if (!lib.find("boss.art.body")) lib.drawing("boss.art.body", "boss/body");
  if (!lib.find("boss.art.rotor")) lib.drawing("boss.art.rotor", "boss/rotor");
  // Its rotor spins as it climbs.
  rt::Symbol& rotor = lib.clip("takeoff.rotor", 6);
  rotor.place({.depth = 1,
               .symbol = "boss.art.rotor",
               .last = 6,
               .keys = {{1, {}},
                        {2, {.xscale = 40}},
                        {3, {.xscale = -60}},
                        {4, {.xscale = -100}},
                        {5, {.xscale = -40}},
                        {6, {.xscale = 60}}}});
  rt::Symbol& heli = lib.clip("takeoff.helicopter", 1);
  heli.place({.depth = 1, .symbol = "boss.art.body"});
  heli.place({.depth = 2, .symbol = "takeoff.rotor", .tf = {.x = -20, .y = -97}});

  rt::Symbol& s = lib.clip("takeoff.hhhh", kFrames);
  s.script(1, [](rt::Ref self) { self.stop(); });
  s.script(kRises, [](rt::Ref self) { findPart(self.root(), inst::kDark).play(); });
  s.script(kLaunch, [](rt::Ref self) {
    rt::Ref root = self.root();
    bossVar::kLeft.set(find(root, inst::kBoss), 5);
    findPart(root, inst::kBossRotor).gotoAndPlay(enemies::boss::kRotorRun);
  });
  // A slow lift off the ground, then up and away, tilting forward.
  s.place({.depth = 1,
           .symbol = "takeoff.helicopter",
           .first = kRises,
           .last = kGone - 1,
           .keys = {{kRises, {.xscale = kScale, .yscale = kScale}},
                    {14, {.y = -30, .xscale = kScale, .yscale = kScale}},
                    {kGone - 1, {.x = -40, .y = -440, .xscale = kScale, .yscale = kScale, .rotation = -8}}}});
}

GAME_KIND(Kind{.id = "takeOff", .build = build, .symbol = "takeoff.hhhh", .layer = Layer::Platforms});

}  // namespace

}  // namespace stages
