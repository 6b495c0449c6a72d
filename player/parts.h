// Pieces the hero's files share: the figure and its poses, the gun's
// handlers, and the rules every platform block applies.
#pragma once

#include "player/hero.h"
#include "runtime/clip.h"
#include "runtime/symbol.h"

namespace hero {

// A child of the hero drawn in stage pixels: undoes the hero's placed
// scale so that the drawings are authored, and read, in screen pixels.
rt::Transform inHero(double x, double y);

void buildFigureParts(rt::Library& lib);  // player/figure.cpp
void placePoses(rt::Symbol& circle);      // player/figure.cpp
void buildGunSymbols(rt::Library& lib);   // player/weapon.cpp

rt::Handlers weaponHandlers();        // the gun holder `mc` in the standing pose
rt::Handlers tereHandlers();          // the ammunition sign on the backpack
rt::Handlers hurtDetectorHandlers();  // `unzarbe` in the poses that can be hurt (player/hurt.cpp)

// A platform: it compares the box the hero recorded before his move with
// where he is now and corrects him (player/blocks.cpp).
void blockRules(const rt::Ref& block);
rt::Handlers blockHandlers();

// A side pusher: adds `push` to the hero's _x while he overlaps it
// (player/pusher.cpp).
void pushHero(const rt::Ref& pusher, double push);

}  // namespace hero
