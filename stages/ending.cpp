// The final stage's ending `domagh`: idle and empty until the portal's
// frame 71 plays it. From frame 2 a small frog sits near (390, 410) to its
// own looped tune; from frame 72 it walks right 1.5 pixels a frame, and
// walking into `endLine` stops the sounds and starts the fade `xfx2` to the
// credits. Frames 72 to 106 loop.
#include "game/kind.h"
#include "game/motion.h"
#include "game/names.h"
#include "game/screens_button.h"
#include "game/timeline.h"
#include "runtime/player.h"

namespace stages {

namespace {

constexpr int kFrames = 106;
constexpr int kShown = 2;
constexpr int kWalk = 72;
constexpr game::Var<double> kPace{"vv"};  // pixels a frame to the right
constexpr double kWalkPace = 1.5;
constexpr double kFrogBob = 4;
constexpr int kLoopForever = 65535;
// The frog sits left of the clip's origin, its right side 23 pixels short of
// it, so that it reaches `endLine` (x 569) on its 135th walking frame.
constexpr double kFrogX = -41, kFrogY = -3;

void build(rt::Library& lib) {
  lib.drawing("ending.art.frog", "ending/frog");
  // Drawings run no handlers: the bobbing frog is a clip around its drawing.
  lib.clip("ending.frog").place({.depth = 1, .symbol = "ending.art.frog"});
  rt::Symbol& s = lib.clip("ending.domagh", kFrames);
  s.script(1, [](rt::Ref self) { self.stop(); });
  s.script(kShown, [](rt::Ref self) { game::startSound(self, "ending", 0, kLoopForever); });
  s.script(kWalk, [](rt::Ref self) { kPace.set(self, kWalkPace); });
  s.script(kFrames, [](rt::Ref self) { self.gotoAndPlay(kWalk); });
  s.place({.depth = 1,
           .symbol = "ending.frog",
           .first = kShown,
           .last = kFrames,
           .tf = {.x = kFrogX, .y = kFrogY},
           .handlers = game::bob(kFrogBob)});
}

void walk(rt::Ref self) {
  self.setX(self.x() + kPace.of(self));
  rt::Ref root = self.root();
  if (!self.hitTest(game::find(root, game::inst::kEndLine))) return;
  self.player().stopAllSounds();
  game::find(root, game::inst::kEndingFade).play();
  // The fade's end jumps past the game-over screen to the credits.
  root.foresee(game::kCredits);
}

rt::Handlers handlers(const game::Row&, const game::Stage&) {
  return {.load = [](rt::Ref self) { kPace.set(self, 0); }, .enterFrame = walk};
}

GAME_KIND(game::Kind{
    .id = "ending", .build = build, .symbol = "ending.domagh", .phase = game::Phase::Items, .handlers = handlers});

}  // namespace

}  // namespace stages
