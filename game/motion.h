// The bob and the spin that many clips share: carriers and frogs, the exit
// key, the HUD's coin, the launch and the ship, sparkles, signs and blades.
#pragma once

#include "game/names.h"
#include "runtime/clip.h"

namespace game {

// One full swing is 2 pi / 0.092, about 68.3 frames.
inline constexpr double kSwingStep = 0.092;

// A swinging part keeps its authored _y in `sy` and bobs about it by
// `amplitude` on a cosine; `spin` degrees a frame turn it after the swing,
// or, when `spinVar` is given, the root number of that name does. Its angle
// `ang` starts unset and counts as 0.
rt::Handlers swing(double amplitude, double spin = 0, Var<double> spinVar = {nullptr});
// The same bob, its angle set to 0 as it loads.
rt::Handlers bob(double amplitude);
// One frame of either, for a handler that does more each frame.
void swingStep(const rt::Ref& self, double amplitude);

// A patrol between two ends on one axis: each frame the clip moves by its
// step toward the high end and back by its step toward the low end (in the
// order `lowFirst` says); past an end, or at it when `inclusive`, the step
// away from that end becomes `turnStep` and the other 0. The steps are the
// clip's own numbers, or root numbers when `onRoot`.
struct Patrol {
  enum class Axis { X, Y } axis;
  Var<double> towardLow;   // the step toward the low end (left, or up)
  Var<double> towardHigh;  // the step toward the high end (right, or down)
  double low, high;
  double turnStep;
  bool inclusive = false;
  bool lowFirst = true;
  bool onRoot = false;
};
void patrolStep(const rt::Ref& self, const Patrol& p);

// Turns `step` degrees every frame.
rt::Handlers spin(double step);
void spinStep(const rt::Ref& self, double step);

}  // namespace game
