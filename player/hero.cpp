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

bool isFalse(const rt::Value& x) { return rt::equals(x, rt::Value(false)); }

void heroLoad(rt::Ref self) {
  self.set(v::kLatch, false);
  auto j = self.player().newSound();
  j->attachSound("smb3_jump");
  self.set(v::kJumpSound, rt::Value(std::shared_ptr<rt::Object>(j)));
  self.set(v::kFall, false);
  self.set(v::kJump, 0);
  self.set(v::kSpeed, kWalkSpeed);
  self.set(v::kJumpHeight, kJumpHeight);
  self.set(v::kMaxFall, kMaxFall);
}

void heroUpdate(rt::Ref self, const std::vector<game::Touch>& touches) {
  rt::Player& p = self.player();
  // 1. The box before this frame's movement: the blocks compare it with
  //    where he ends up.
  rt::Rect box = self.bounds(self.root());
  self.set(v::kXMin, box.xmin);
  self.set(v::kXMax, box.xmax);
  self.set(v::kYMin, box.ymin);
  self.set(v::kYMax, box.ymax);

  // 2. Jump start. A present `jump` (even 0) means airborne.
  if (p.keyIsDown(key::kUp) && isFalse(self.get(v::kFall)) && self.get(v::kJump).isUndefined() &&
      isFalse(self.get(v::kLatch))) {
    self.set(v::kLatch, true);
    if (auto j = self.get(v::kJumpSound).object<rt::Sound>()) j->start();
    self.set(v::kFall, true);
    self.set(v::kJump, self.get(v::kJumpHeight));
  }

  // 3. Vertical move: the speed is lowered before the step, so a jump of 13
  //    rises 12 + 11 + ... + 1.
  rt::Value jump = self.get(v::kJump);
  if (!jump.isUndefined()) {
    double j = jump.num();
    if (j > self.num(v::kMaxFall)) {
      j -= 1;
      self.set(v::kJump, j);
    }
    self.setY(self.y() - j);
  }

  // 4. Walk; with both arrows held the left one wins.
  if (p.keyIsDown(key::kLeft)) {
    self.set(v::kWalk, true);
    self.setX(self.x() - self.num(v::kSpeed));
    self.set(game::prop::kXScale, -kWalkScaleX);
  } else if (p.keyIsDown(key::kRight)) {
    self.set(v::kWalk, true);
    self.setX(self.x() + self.num(v::kSpeed));
    self.set(game::prop::kXScale, kWalkScaleX);
  } else {
    self.set(v::kWalk, false);
  }

  // 5. Pose; a goto to the pose already shown does nothing.
  if (self.get(v::kFall).truthy())
    self.gotoAndStop("jump");
  else if (self.get(v::kWalk).truthy())
    self.gotoAndStop("walk");
  else
    self.gotoAndStop("stand");

  // 6. What his stage holds for him to touch, in the game's order.
  for (const game::Touch& t : touches) t.test(self);
}

// Releasing any key re-arms the jump, unless the space bar is held then.
void heroKeyUp(rt::Ref self) {
  if (!self.player().keyIsDown(key::kSpace)) self.set(v::kLatch, false);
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
