/*
 * Moves clips a little each frame: a bob, a turn, or a patrol between two ends. Changing state
 * lives in variables and properties of the clip or root, so the handlers capture only fixed
 * settings. A bob needs its load handler first, since that records the height swingStep works
 * from.
 */
#include "game/motion.h"

#include <cmath>

#include "game/names.h"

namespace game {

namespace {

constexpr Var<double> kAngle = clipVar::kAngle;

}  // namespace

void swingStep(const rt::Ref& self, double amplitude) {
  double ang = kAngle.of(self);
  // NaN would survive the addition and be stored, spoiling every later frame.
  if (std::isnan(ang)) ang = 0;  // unset counts as 0
  ang += kSwingStep;
  kAngle.set(self, ang);
  // Set from the origin, so errors don't build up; with amplitude 10 the first step from angle 0
  // gives origin + 9.96.
  self.setY(clipVar::kBobOrigin.of(self) + amplitude * std::cos(ang));
}

void patrolStep(const rt::Ref& self, const Patrol& p) {
  const rt::Ref steps = p.onRoot ? self.root() : self;
  const bool x = p.axis == Patrol::Axis::X;
  auto at = [&] { return x ? self.x() : self.y(); };
  auto move = [&](double by) { x ? self.setX(at() + by) : self.setY(at() + by); };
  if (p.lowFirst) {
    move(-p.towardLow.of(steps));
    move(p.towardHigh.of(steps));
  } else {
    move(p.towardHigh.of(steps));
    move(-p.towardLow.of(steps));
  }
  // Tested after both moves and never clamped: from 298 with step 5 and high 300, the clip rests
  // at 303 before turning.
  const double now = at();
  if (p.inclusive ? now >= p.high : now > p.high) {
    p.towardHigh.set(steps, 0);
    p.towardLow.set(steps, p.turnStep);
  } else if (p.inclusive ? now <= p.low : now < p.low) {
    p.towardLow.set(steps, 0);
    p.towardHigh.set(steps, p.turnStep);
  }
}

void spinStep(const rt::Ref& self, double step) {
  game::prop::kRotation.set(self, game::prop::kRotation.of(self) + step);
}

rt::Handlers swing(double amplitude, double spin, Var<double> spinVar) {
  rt::Handlers h;
  h.load = [](rt::Ref self) { clipVar::kBobOrigin.set(self, self.y()); };
  h.enterFrame = [amplitude, spin, spinVar](rt::Ref self) {
    swingStep(self, amplitude);
    // Read every frame, so a changed root number takes effect at once.
    double turn = spinVar.name ? spinVar.of(self.root()) : spin;
    if (turn != 0 && !std::isnan(turn)) spinStep(self, turn);
  };
  return h;
}

rt::Handlers bob(double amplitude) {
  rt::Handlers h;
  h.load = [](rt::Ref self) {
    clipVar::kBobOrigin.set(self, self.y());
    kAngle.set(self, 0);
  };
  h.enterFrame = [amplitude](rt::Ref self) { swingStep(self, amplitude); };
  return h;
}

rt::Handlers spin(double step) {
  rt::Handlers h;
  h.enterFrame = [step](rt::Ref self) { spinStep(self, step); };
  return h;
}

}  // namespace game
