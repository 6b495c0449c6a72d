// Platform blocks and side pushers. The hero never looks for platforms:
// every block compares the box he recorded before his latest move with
// where he is now, and corrects him through `_root.circle`.
#include <cmath>

#include "player/parts.h"
#include "runtime/player.h"

namespace hero {

namespace {

constexpr double kHiddenAlpha = 100 * 3.0 / 255;

// Rounds halves up, as the game's arithmetic does.
double roundHalfUp(double v) { return std::floor(v + 0.5); }

void snap(const rt::Ref& hero, const rt::Rect& b) {
  hero.setY(b.ymin - hero.num("_height") / 2);
  hero.unset("jump");
  hero.set("fall", false);
}

}  // namespace

void blockRules(const rt::Ref& self) {
  rt::Ref root = self.root();
  // 1. This block's box, refreshed every frame.
  rt::Rect b = self.bounds(root);
  self.set("xmin", b.xmin);
  self.set("xmax", b.xmax);
  self.set("ymin", b.ymin);
  self.set("ymax", b.ymax);
  rt::Ref h = root.find("circle");
  // A block sent to an empty frame (the used spring pad) is switched off:
  // not even its walk-off rule may act on the hero any more.
  if (!h || b.empty) return;
  // The hero's box as he recorded it before his latest move.
  const double hx0 = h.num("xmin"), hx1 = h.num("xmax"), hy0 = h.num("ymin"), hy1 = h.num("ymax");
  auto jumpPresent = [&] { return !h.get("jump").isUndefined(); };
  auto jump = [&] { return h.num("jump"); };  // absent counts as 0
  auto overlap = [&] { return self.hitTest(h); };

  // 2. Rule A: landing from above, one fall step ahead of the top.
  if (hx1 > b.xmin && hx0 < b.xmax && hy1 < b.ymin && hy1 - 2 * jump() > b.ymin) {
    snap(h, b);
    self.set("activated", true);
  }
  // 3. Sides and head, while his recorded bottom is below this top.
  if (roundHalfUp(hy1) > roundHalfUp(b.ymin)) {
    if (overlap() && hx1 < b.xmin) h.setX(h.x() - h.num("speed"));
    if (overlap() && hx0 > b.xmax) h.setX(h.x() + h.num("speed"));
    if (overlap() && hy0 > b.ymax && jump() > -1) {
      double turned = -1 * jump();
      h.set("jump", turned == 0 ? 0.0 : turned);  // no negative zero
    }
  }
  // 4. Rule W: walked off the block he stood on.
  if (self.get("activated").truthy() && !overlap() && !jumpPresent()) {
    h.set("jump", 0);
    self.set("activated", false);
  }
  // 5. Rule B: landing while inside, above this block's registration point.
  if (overlap() && hy1 > b.ymin && jumpPresent() && h.y() < self.y()) {
    snap(h, b);
    self.set("activated", true);
  }
  // 6. Rule C: landing ahead of a fall that would pass the top.
  if (hy1 - jump() > b.ymin && hx0 < b.xmax && hx1 > b.xmin && jumpPresent() && h.y() < self.y()) {
    snap(h, b);
    self.set("activated", true);
  }
}

void pusherRule(const rt::Ref& self, double push) {
  rt::Ref h = self.root().find("circle");
  if (self.hitTest(h)) h.setX(h.x() + push);
}

void buildBlockSymbols(rt::Library& lib) {
  // Each block clip carries one drawing; its viewBox is the solid area.
  lib.drawing("hero.art.ground", "stage/ground");
  lib.drawing("hero.art.ledge", "stage/ledge");
  lib.drawing("hero.art.thin", "stage/platform");
  lib.drawing("hero.art.zone", "stage/zone");
  rt::Transform ghost;
  ghost.alpha = 0;
  rt::Transform hidden;
  hidden.alpha = kHiddenAlpha;

  lib.clip("hero.block.ground", 1).place(Put(1, "hero.art.ground"));
  lib.clip("hero.block.ledge", 1).place(Put(1, "hero.art.ledge"));
  lib.clip("hero.block.thin", 1).place(Put(1, "hero.art.thin"));
  lib.clip("hero.block.thinGhost", 1).place(Put(1, "hero.art.thin").tf(ghost));

  // The spring pad: hidden; its empty second frame opens the barrier.
  rt::Symbol& vax = lib.clip("hero.block.spring", 2);
  vax.stopEveryFrame();
  vax.place(Put(1, "hero.art.zone", 1, 1).tf(hidden));
  // What the player sees of it, inside the same box: it is never under a
  // standing hero, since it throws him at once.
  lib.drawing("hero.art.springPad", "stage/spring");
  vax.place(Put(2, "hero.art.springPad", 1, 1));
  vax.script(2, [](rt::Ref self) { self.root().find("ohyes").gotoAndStop(2); });

  // Pushers: a hidden 48 x 120 rectangle, scaled per instance.
  lib.drawing("hero.art.pusher", "stage/pusher");
  lib.clip("hero.pusher", 1).place(Put(1, "hero.art.pusher").tf(hidden));
  rt::Symbol& barrier = lib.clip("hero.barrier", 2);
  barrier.stopEveryFrame();
  barrier.place(Put(1, "hero.art.pusher", 1, 1).tf(hidden));
  lib.drawing("hero.art.barrierGlow", "stage/barrier");
  rt::Transform glow;
  glow.alpha = 85;
  // The barrier's picture, drawn apart from its (hidden) push zone.
  barrier.place(Put(2, "hero.art.barrierGlow", 1, 1).tf(glow));
}

}  // namespace hero
