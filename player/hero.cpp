// The hero `circle`: his poses, his movement variables, the per-frame update
// with the touches of his stage, and the key-release latch.
#include <cmath>

#include "game/kind.h"
#include "game/names.h"
#include "player/hero.h"
#include "player/parts.h"
#include "runtime/keycodes.h"
#include "runtime/player.h"

namespace hero {

namespace {

namespace key = rt::key;
namespace v = game::heroVar;

void heroLoad(rt::Ref self) {
  v::kLatch.set(self, false);
  auto j = self.player().newSound();
  j->attachSound("smb3_jump");
  v::kJumpSound.set(self, j);
  v::kFall.set(self, false);
  v::kJump.set(self, 0);
  v::kSpeed.set(self, kWalkSpeed);
  v::kJumpHeight.set(self, kJumpHeight);
  v::kMaxFall.set(self, kMaxFall);
}

void heroUpdate(rt::Ref self, const std::vector<game::Touch>& touches) {
  rt::Player& p = self.player();
  // 1. The box before this frame's movement: the blocks compare it with
  //    where he ends up.
  rt::Rect box = self.bounds(self.root());
  v::kXMin.set(self, box.xmin);
  v::kXMax.set(self, box.xmax);
  v::kYMin.set(self, box.ymin);
  v::kYMax.set(self, box.ymax);

  // 2. Jump start. A present `jump` (even 0) means airborne.
  if (p.keyIsDown(key::kUp) && !v::kFall.of(self) && v::kJump.value(self).isUndefined() && !v::kLatch.of(self)) {
    v::kLatch.set(self, true);
    if (auto j = v::kJumpSound.of(self)) j->start();
    v::kFall.set(self, true);
    v::kJump.set(self, v::kJumpHeight.value(self));
  }

  // 3. Vertical move: the speed is lowered before the step, so a jump of 13
  //    rises 12 + 11 + ... + 1.
  rt::Value jump = v::kJump.value(self);
  if (!jump.isUndefined()) {
    double j = jump.num();
    if (j > v::kMaxFall.of(self)) {
      j -= 1;
      v::kJump.set(self, j);
    }
    self.setY(self.y() - j);
  }

  // 4. Walk; with both arrows held the left one wins.
  if (p.keyIsDown(key::kLeft)) {
    v::kWalk.set(self, true);
    self.setX(self.x() - v::kSpeed.of(self));
    game::prop::kXScale.set(self, -kWalkScaleX);
  } else if (p.keyIsDown(key::kRight)) {
    v::kWalk.set(self, true);
    self.setX(self.x() + v::kSpeed.of(self));
    game::prop::kXScale.set(self, kWalkScaleX);
  } else {
    v::kWalk.set(self, false);
  }

  // 5. Pose; a goto to the pose already shown does nothing.
  if (v::kFall.of(self))
    self.gotoAndStop("jump");
  else if (v::kWalk.of(self))
    self.gotoAndStop("walk");
  else
    self.gotoAndStop("stand");

  // 6. What his stage holds for him to touch, in the game's order.
  for (const game::Touch& t : touches) t.test(self);
}

// Releasing any key re-arms the jump, unless the space bar is held then.
void heroKeyUp(rt::Ref self) {
  if (!self.player().keyIsDown(key::kSpace)) v::kLatch.set(self, false);
}

void build(rt::Library& lib) {
  buildFigureParts(lib);
  buildGunSymbols(lib);
  rt::Symbol& c = lib.clip(kHero, 5);
  c.label(1, "stand").label(2, "walk").label(3, "jump").label(4, "ozaka").label(5, "dead");
  c.stopEveryFrame();
  // The hurt blink: softened when the player asks for fewer flashes.
  c.blinks = true;
  placePoses(c);
}

rt::Handlers handlers(const game::Row&, const game::Stage& stage) {
  rt::Handlers h;
  h.load = heroLoad;
  h.enterFrame = [touches = stage.touches](rt::Ref self) { heroUpdate(self, touches); };
  h.keyUp = heroKeyUp;
  return h;
}

GAME_KIND(game::Kind{.id = "hero", .build = build, .symbol = kHero, .phase = game::Phase::Hero, .handlers = handlers});

}  // namespace

}  // namespace hero
