// The boss's ground blast `kl`: dropped at the boss's x, a fireball grows
// on the ground over frames 2 to 24, then splits into two flames that run
// along the ground, `fire1` right and `fire2` left, until frame 113. Only
// the flames hurt.
#include <string>
#include <tuple>

#include "game/kind.h"
#include "game/names.h"
#include "game/screens_button.h"

namespace enemies {

namespace {

using namespace game;

constexpr int kFrames = 113;
constexpr int kGrown = 24, kSplit = 25;
constexpr double kRightStep = 5.6, kLeftStep = 6.4;  // pixels a frame

void build(rt::Library& lib) {
  lib.drawing("boss.art.blast", "boss/blast");
  lib.drawing("boss.art.flame", "boss/flame");
  rt::Symbol& s = lib.clip("boss.kl", kFrames);
  s.script(1, [](rt::Ref self) { self.stop(); });
  s.script(2, [](rt::Ref self) { startSound(self, "drop"); });
  s.place({.depth = 1,
           .symbol = "boss.art.blast",
           .first = 2,
           .last = kGrown,
           .keys = {{2, {.xscale = 8, .yscale = 8}}, {kGrown, {}}}});
  const double run = kFrames - kSplit;
  int depth = 2;
  // The left-running flame is the right one mirrored.
  for (auto [name, step, mirror] : {std::tuple{"fire1", kRightStep, 100.0}, std::tuple{"fire2", -kLeftStep, -100.0}}) {
    lib.clip(std::string("boss.kl.") + name, 1).place({.depth = 1, .symbol = "boss.art.flame"});
    s.place({.depth = depth++,
             .name = name,
             .symbol = std::string("boss.kl.") + name,
             .first = kSplit,
             .last = kFrames,
             .keys = {{kSplit, {.xscale = mirror}}, {kFrames, {.x = step * run, .xscale = mirror}}}});
  }
}

GAME_KIND(Kind{.id = "groundBlast", .build = build, .symbol = "boss.kl", .layer = Layer::Front});

}  // namespace

}  // namespace enemies
