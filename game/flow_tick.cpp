// The main timeline's per-frame function in its seven variants. Each step
// addresses clips by name; on a screen without them a step does nothing.
#include <cmath>

#include "game/flow.h"
#include "runtime/player.h"

namespace game {

namespace {

bool is(const rt::Ref& root, const char* var, double v) { return rt::equals(root.get(var), rt::Value(v)); }

void hidePointer(const rt::Ref& root) { root.player().hideMouse(); }

void moveCursor(const rt::Ref& root) {
  rt::Ref cors = root.find("cors");
  cors.setX(root.xmouse());
  cors.setY(root.ymouse());
}

void shakeStep(const rt::Ref& root) {
  if (is(root, "tekan", 1)) {
    root.setX(root.x() + 3);
    root.setY(root.y() + 3);
  }
  if (is(root, "tekan2", 2)) {
    root.setX(root.x() - 3);
    root.setY(root.y() - 3);
  }
}

void deathTrigger(const rt::Ref& root) {
  if (!is(root, "margdead", 1) || !is(root, "gog", 1)) return;
  rt::Ref circle = root.find("circle");
  circle.gotoAndStop("dead");
  rt::Ref badal = root.find("badal");
  badal.setX(circle.x() - 40);
  badal.setY(circle.y() - 33);
  root.set("poyan", 1);
  root.find("akh").gotoAndStop(1);
  badal.play();
}

void outOfAmmo(const rt::Ref& root, bool needsMoot) {
  if (root.get("shoot").num() > 0) return;
  if (needsMoot && !is(root, "moot", 1)) return;
  root.find("hara").play();
  root.find("men.sosmar").gotoAndStop(4);
}

void overlapCheck(const rt::Ref& root) {
  rt::Ref circle = root.find("circle");
  circle.setAlpha(circle.hitTest(root.find("vayvay")) ? 0 : 100);
}

// Where the ship's body sits in the main timeline's own coordinates.
bool shipBodyAt(const rt::Ref& root, double& x, double& y) {
  rt::Ref body = root.find("spaceship.mooo");
  if (!body) return false;
  rt::Matrix m = root.raw()->globalMatrix().inverse() * body.raw()->globalMatrix();
  m.apply(0, 0, x, y);
  return true;
}

void placeWreckCloud(const rt::Ref& root) {
  double x, y;
  if (!shipBodyAt(root, x, y)) return;
  rt::Ref badal = root.find("badal");
  badal.setX(x - 40);
  badal.setY(y - 33);
}

void shipDeathTrigger(const rt::Ref& root) {
  if (!is(root, "margdead", 1) || !is(root, "gog", 1)) return;
  root.set("sosana", 1);
  root.find("spaceship.mooo").gotoAndStop(2);
  placeWreckCloud(root);
  root.set("poyan", 1);
  rt::Ref ship = root.find("spaceship");
  ship.setX(ship.x() + 0.5);
  ship.set("speed", 0);
  root.find("badal").play();
}

void wreckFollow(const rt::Ref& root) {
  if (is(root, "sosana", 1)) placeWreckCloud(root);
}

// The interlude shows a copy of the score taken on entry; when that copy is
// unusable the score comes back from the last load.
void scoreFallback(const rt::Ref& root) {
  std::string shown = root.find("sasa").get("text").str();
  if (shown.empty() || std::isnan(rt::parseNumber(shown))) root.set("sv", root.get("niknik"));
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
  return {};
}

}  // namespace game
