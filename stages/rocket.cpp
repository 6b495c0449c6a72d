// Stage 6's rocket `moshak`: once `boro` is 1, touching it starts the
// take-off `mc` on the main timeline and holds the hero; the rocket leaves
// its stand, and the take-off's last frame starts the fade `sexy` into the
// flight.

#include "game/kind.h"
#include "game/motion.h"
#include "game/names.h"

namespace stages {

namespace {

// The ship's body bobs like the key, by 15 units.
constexpr double kBobSwing = 15;
constexpr int kLaunchFrames = 137;

void build(rt::Library& lib) {
  lib.drawing("exit.art.rocket", "exit/rocket");
  lib.drawing("exit.art.ship", "exit/ship");

  rt::Symbol& rocket = lib.clip("exit.moshak", 2);
  rocket.stopEveryFrame();
  rocket.place({.depth = 1, .symbol = "exit.art.rocket", .tf = {.y = 50}});  // its stand on the ground

  // The ship with the hero aboard, its body bobbing.
  lib.clip("exit.ship.body").place({.depth = 1, .symbol = "exit.art.ship"});
  rt::Symbol& ship = lib.clip("exit.ship", 1);
  ship.place({.depth = 1, .name = "body", .symbol = "exit.ship.body", .handlers = game::bob(kBobSwing)});

  // Frame 1 stopped and empty (the rocket still stands on its own); then
  // it lights up where the rocket stood, lifts slowly and is gone above the
  // stage before the last frame.
  rt::Symbol& mc = lib.clip("exit.mc", kLaunchFrames);
  mc.script(1, [](rt::Ref self) { self.stop(); });
  mc.script(kLaunchFrames, [](rt::Ref self) {
    self.stop();
    game::find(self.root(), game::inst::kRocketFade).play();
  });
  mc.place({.depth = 1,
            .name = "ship",
            .symbol = "exit.ship",
            .first = 2,
            .last = kLaunchFrames,
            .keys = {{2, {.y = 8}}, {40, {.y = -20}}, {120, {.y = -560}}}});
}

void touch(const rt::Ref& hero) {
  rt::Ref root = hero.root();
  if (!hero.hitTest(game::find(root, game::inst::kRocket)) || !game::var::kRocketOpen.of(root)) return;
  game::find(root, game::inst::kLaunch).play();
  game::holdHero(root);
  game::find(root, game::inst::kRocket).gotoAndStop(2);
}

GAME_KIND(game::Kind{.id = "rocket",
                     .build = build,
                     .symbol = "exit.moshak",
                     .layer = game::Layer::Backdrop,
                     .touch = game::Touch{.rank = 2, .test = touch}});
GAME_KIND(game::Kind{.id = "launch", .build = build, .symbol = "exit.mc", .layer = game::Layer::Front});

}  // namespace

}  // namespace stages
