// The main timeline's per-frame function in its seven variants. Each step
// addresses clips by name; on a screen without them a step does nothing.
#include <cmath>

#include "game/flow.h"
#include "game/names.h"
#include "runtime/player.h"

namespace game {

namespace {

void hidePointer(const rt::Ref& root) { root.player().hideMouse(); }

void moveCursor(const rt::Ref& root) {
  rt::Ref cors = find(root, inst::kCursor);
  cors.setX(root.xmouse());
  cors.setY(root.ymouse());
}

// The offset accumulates on each tick that a flag stays up: two ticks with kShakeOut raised take
// the root from (0, 0) to (6, 6). Nothing here brings it back; the shake clip's scripts reset it
// to the origin as they swap the flags.
void shakeStep(const rt::Ref& root) {
  if (var::kShakeOut.of(root)) {
    root.setX(root.x() + 3);
    root.setY(root.y() + 3);
  }
  if (var::kShakeBack.of(root)) {
    root.setX(root.x() - 3);
    root.setY(root.y() - 3);
  }
}

void deathTrigger(const rt::Ref& root) {
  // Both flags must be up, and while they stay up the steps below repeat on every tick.
  if (!var::kDead.of(root) || !var::kDeathArmed.of(root)) return;
  rt::Ref circle = find(root, inst::kHero);
  circle.gotoAndStop("dead");
  rt::Ref badal = find(root, inst::kDeathCloud);
  badal.setX(circle.x() - 40);
  badal.setY(circle.y() - 33);
  holdHero(root);
  badal.play();
}

void outOfAmmo(const rt::Ref& root, bool needsMoot) {
  // Written as "> 0", so a count that reads as NaN also counts as empty.
  if (var::kAmmo.value(root).num() > 0) return;
  if (needsMoot && !var::kAmmoEndArmed.of(root)) return;
  find(root, inst::kHaraKiri).play();
  find(root, inst::kLifeBar).gotoAndStop(4);
}

void overlapCheck(const rt::Ref& root) {
  rt::Ref circle = find(root, inst::kHero);
  // Alpha is rewritten on every tick, so any other value set on this clip lasts only until the
  // next one.
  circle.setAlpha(circle.hitTest(find(root, inst::kHurt)) ? 0 : 100);
}

// Where the ship's body sits in the main timeline's own coordinates.
bool shipBodyAt(const rt::Ref& root, double& x, double& y) {
  rt::Ref body = find(root, inst::kShipBody);
  if (!body) return false;
  // Both matrices include the root's own offset, so it cancels out and a shaking timeline does not
  // shift the result.
  rt::Matrix m = root.raw()->globalMatrix().inverse() * body.raw()->globalMatrix();
  m.apply(0, 0, x, y);
  return true;
}

void placeWreckCloud(const rt::Ref& root) {
  // Left unset until shipBodyAt returns true; a false return leaves them unwritten.
  double x, y;
  if (!shipBodyAt(root, x, y)) return;
  rt::Ref badal = find(root, inst::kDeathCloud);
  badal.setX(x - 40);
  badal.setY(y - 33);
}

void shipDeathTrigger(const rt::Ref& root) {
  if (!var::kDead.of(root) || !var::kDeathArmed.of(root)) return;
  // Keeps wreckFollow placing the cloud on later ticks. It also runs after this function in the
  // same tick, so the cloud is placed again after the ship's 0.5 nudge.
  var::kWreckFollows.set(root, true);
  find(root, inst::kShipBody).gotoAndStop(2);
  placeWreckCloud(root);
  var::kHeroHeld.set(root, true);
  rt::Ref ship = find(root, inst::kShip);
  ship.setX(ship.x() + 0.5);
  clipVar::kStep.set(ship, 0);
  find(root, inst::kDeathCloud).play();
}

void wreckFollow(const rt::Ref& root) {
  if (var::kWreckFollows.of(root)) placeWreckCloud(root);
}

// The interlude shows a copy of the score taken on entry; when that copy is
// unusable the score comes back from the last load.
void scoreFallback(const rt::Ref& root) {
  std::string shown = game::prop::kText.of(find(root, inst::kScoreCopy));
  // Text such as "120" parses and leaves kScore alone; empty or non-numeric text restores it.
  if (shown.empty() || std::isnan(rt::parseNumber(shown))) var::kScore.set(root, var::kLoadedScore.value(root));
}

}  // namespace

rt::Script rootTick(Tick variant) {
  switch (variant) {
    case Tick::Shaking:
      return [](rt::Ref r) {
        hidePointer(r);
        shakeStep(r);
      };
    case Tick::Pointer:
      return [](rt::Ref r) {
        hidePointer(r);
        moveCursor(r);
      };
    case Tick::Interlude:
      return [](rt::Ref r) {
        scoreFallback(r);
        hidePointer(r);
        moveCursor(r);
      };
    case Tick::StageA:
    case Tick::StageB:
    case Tick::StageC:
      return [variant](rt::Ref r) {
        hidePointer(r);
        shakeStep(r);
        deathTrigger(r);
        // StageA passes false, so there an empty count is enough; StageB and StageC also need
        // kAmmoEndArmed.
        outOfAmmo(r, variant != Tick::StageA);
        if (variant == Tick::StageC) overlapCheck(r);
      };
    case Tick::Spaceship:
      return [](rt::Ref r) {
        shakeStep(r);
        shipDeathTrigger(r);
        wreckFollow(r);
      };
  }
  // Reached only by a value outside the cases above, which gets an empty script.
  return {};
}

}  // namespace game
