// What other subsystems know of the hero: the symbols they reach into and
// his placed scale. Everything else about him lives in his kinds' files.
#pragma once

#include <span>

#include "game/names.h"
#include "runtime/symbol.h"

namespace hero {

// Symbols other subsystems reach into (the hurt detector and the bullet's
// probe get their handlers from the hazard and hit-list code).
inline constexpr const char* kHero = "hero.circle";
inline constexpr const char* kHurtBox = "hero.unzarbe";
inline constexpr const char* kBullet = "hero.laser";
inline constexpr const char* kProbe = "hero.mm";
inline constexpr const char* kHold = "hero.akh";

// The hero aboard the spaceship: he tests the flight's hazards and blinks
// while hurt (player/hurt.cpp).
rt::Handlers pilotHandlers();
// What hurts the hero on foot, and what hurts him aboard: paths from the
// main timeline, a path the frame lacks never touching.
std::span<const game::Inst> footHazards();
std::span<const game::Inst> pilotHazards();

// The hero's placed scale on every stage frame.
inline constexpr double kScaleX = 89, kScaleY = 94.8;
// His horizontal scale once he has walked: mirrored when he faces left.
inline constexpr double kWalkScaleX = 90;

// His movement as his load and every release set it: pixels a frame
// walking, the rise a jump starts with, and the fastest fall (negative:
// downward).
inline constexpr double kWalkSpeed = 6;
inline constexpr double kJumpHeight = 13;
inline constexpr double kMaxFall = -54;

// The pose boxes in stage pixels at the placed scale, facing right. They
// round to whole pixels as x -35..55 / y -57..48 (stand), -36..37 / -32..42
// (walk) and -51..36 / -36..48 (jump); the fractions are what make a snap
// leave the feet 6.35 px (jump pose), 4.82 px (walk) and, after a jump
// landing, 6.13 px (stand) inside the block, and keep a hero who walks on
// after a jump landing 0.1 px inside the block instead of exactly touching.
struct PoseBox {
  double x0, x1, y0, y1;
};
inline constexpr PoseBox kStandBox{-35, 55, -56.87, 48.13};
inline constexpr PoseBox kWalkBox{-36.3, 37.3, -32.46, 42.10};
inline constexpr PoseBox kJumpBox{-51, 36, -35.65, 48.35};

}  // namespace hero
