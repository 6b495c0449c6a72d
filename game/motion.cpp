#include "game/motion.h"

#include <cmath>

#include "game/names.h"

namespace game {

namespace {

constexpr const char* kAngle = "ang";

}  // namespace

void swingStep(const rt::Ref& self, double amplitude) {
  double ang = self.num(kAngle);
  if (std::isnan(ang)) ang = 0;  // unset counts as 0
  ang += kSwingStep;
  self.set(kAngle, ang);
  self.setY(clipVar::kBobOrigin.of(self) + amplitude * std::cos(ang));
}

void patrolStep(const rt::Ref& self, const Patrol& p) {
  const rt::Ref steps = p.onRoot ? self.root() : self;
  const bool x = p.axis == Patrol::Axis::X;
  auto at = [&] { return x ? self.x() : self.y(); };
  auto move = [&](double by) { x ? self.setX(at() + by) : self.setY(at() + by); };
  if (p.lowFirst) {
    move(-steps.num(p.towardLow));
    move(steps.num(p.towardHigh));
  } else {
    move(steps.num(p.towardHigh));
    move(-steps.num(p.towardLow));
  }
  const double now = at();
  if (p.inclusive ? now >= p.high : now > p.high) {
    steps.set(p.towardHigh, 0);
    steps.set(p.towardLow, p.turnStep);
  } else if (p.inclusive ? now <= p.low : now < p.low) {
    steps.set(p.towardLow, 0);
    steps.set(p.towardHigh, p.turnStep);
  }
}

void spinStep(const rt::Ref& self, double step) {
  game::prop::kRotation.set(self, game::prop::kRotation.of(self) + step);
}

rt::Handlers swing(double amplitude, double spin, const char* spinVar) {
  rt::Handlers h;
  h.load = [](rt::Ref self) { clipVar::kBobOrigin.set(self, self.y()); };
  h.enterFrame = [amplitude, spin, spinVar](rt::Ref self) {
    swingStep(self, amplitude);
    double turn = spinVar ? self.root().num(spinVar) : spin;
    if (turn != 0 && !std::isnan(turn)) spinStep(self, turn);
  };
  return h;
}

rt::Handlers bob(double amplitude) {
  rt::Handlers h;
  h.load = [](rt::Ref self) {
    clipVar::kBobOrigin.set(self, self.y());
    self.set(kAngle, 0);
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
