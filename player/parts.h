// Pieces shared between the hero's files: the figure's drawings and poses,
// and the handlers the stage rosters attach to their placements.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "player/hero.h"

namespace hero {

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

// A child of the hero drawn in stage pixels: undoes the hero's placed
// scale so that the drawings are authored, and read, in screen pixels.
rt::Transform inHero(double x, double y);

// A placement, built up field by field.
struct Put {
  rt::Placement p;
  Put(int depth, std::string symbol, int first = 1, int last = 1) {
    p.depth = depth;
    p.symbol = std::move(symbol);
    p.first = first;
    p.last = last;
  }
  Put& name(std::string n) {
    p.name = std::move(n);
    return *this;
  }
  Put& tf(const rt::Transform& t) {
    p.tf = t;
    return *this;
  }
  Put& keys(std::vector<rt::Keyframe> k) {
    p.keys = std::move(k);
    return *this;
  }
  Put& on(rt::Handlers h) {
    p.handlers = std::move(h);
    return *this;
  }
  operator rt::Placement() const { return p; }
};

inline rt::Transform at(double x, double y, double rotation = 0) {
  rt::Transform t;
  t.x = x;
  t.y = y;
  t.rotation = rotation;
  return t;
}

inline rt::Transform faded(double alpha) {
  rt::Transform t;
  t.alpha = alpha;
  return t;
}

inline rt::Keyframe key(int frame, rt::Transform t) { return rt::Keyframe{frame, t}; }

void buildFigureParts(rt::Library& lib);
void placePoses(rt::Symbol& circle);

rt::Handlers heroHandlers(const HeroStart& start);
rt::Handlers weaponHandlers();
rt::Handlers bulletHandlers(double fixedSpeed);
rt::Handlers fireKeyHandlers();
rt::Handlers tereHandlers();

}  // namespace hero
