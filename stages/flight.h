// The spaceship flight: what the screen table's entry needs from it.
#pragma once

#include "runtime/clip.h"

namespace stages {

// A per-frame handler that moves the ship by (dx, dy) on every frame it
// touches the clip: the stage's edges and the maze's pushers.
rt::Script pushShip(double dx, double dy);

// Stores the smoke generator `create` on the main timeline: each call, while
// the smoke is on, attaches one puff at the ship.
void defineSmoke(const rt::Ref& root);

// The two background strips: how wide each picture is, how far it moves a
// frame, and the wrap that keeps it and its copy over the stage.
struct Strip {
  double width, step;
};
inline constexpr Strip kFarStrip{842.2, 13}, kNearStrip{1632.8, 26};
// One frame of a leading strip: moved, then wrapped; returns the new _x.
double stripStep(const Strip& s, double x);

}  // namespace stages
