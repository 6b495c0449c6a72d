// Platform blocks: the ground, the ledge and the thin platform, one family
// of kinds. The hero never looks for platforms: every block compares the box
// he recorded before his latest move with where he is now, and corrects him
// through `_root.circle`.
#include <cmath>
#include <vector>

#include "game/kind.h"
#include "game/names.h"
#include "player/parts.h"
#include "runtime/player.h"

namespace hero {

namespace {

namespace v = game::heroVar;

// Set once this block has landed the hero, cleared when he walks off it.
constexpr game::Var<bool> kActivated{.name = "activated", .truth = true};

// Rounds halves up, as the game's arithmetic does.
double roundHalfUp(double x) { return std::floor(x + 0.5); }

// Half his height above the top whatever his pose, so a snap in the stand
// pose leaves him above it (quirk::kStandSnapBobs).
void snap(const rt::Ref& hero, const rt::Rect& b) {
  hero.setY(b.ymin - game::prop::kHeight.of(hero) / 2);
  v::kJump.unset(hero);
  v::kFall.set(hero, false);
}

// The family: each block clip carries one drawing, whose viewBox is the
// solid area.
struct Block {
  const char* id;
  const char* symbol;
  const char* picture;
  const char* art;
  rt::Rect box;
};
const Block kBlocks[] = {
    {"ground", "hero.block.ground", "hero.art.ground", "stage/ground", rt::Rect::of(-443.3, 443.3, -4.7, 44.6)},
    {"ledge", "hero.block.ledge", "hero.art.ledge", "stage/ledge", rt::Rect::of(0, 260.6, 0, 42.6)},
    {"thin", "hero.block.thin", "hero.art.thin", "stage/platform", rt::Rect::of(0, 125.5, 0, 15.6)},
};

void build(rt::Library& lib) {
  for (const Block& b : kBlocks) {
    lib.drawing(b.picture, b.art);
    lib.clip(b.symbol, 1).place({.depth = 1, .symbol = b.picture});
  }
}

rt::Handlers handlers(const game::Row&, const game::Stage&) { return blockHandlers(); }

std::vector<game::Kind> family() {
  std::vector<game::Kind> out;
  for (const Block& b : kBlocks)
    out.push_back({.id = b.id,
                   .build = build,
                   .symbol = b.symbol,
                   .phase = game::Phase::AfterHero,
                   .layer = game::Layer::Platforms,
                   .handlers = handlers,
                   .box = b.box,
                   .picture = b.picture});
  return out;
}

GAME_KINDS(family());

}  // namespace

void blockRules(const rt::Ref& self) {
  rt::Ref root = self.root();
  // 1. This block's box, refreshed every frame.
  rt::Rect b = self.bounds(root);
  v::kXMin.set(self, b.xmin);
  v::kXMax.set(self, b.xmax);
  v::kYMin.set(self, b.ymin);
  v::kYMax.set(self, b.ymax);
  rt::Ref h = game::find(root, game::inst::kHero);
  // A block sent to an empty frame (the used spring pad) is switched off:
  // not even its walk-off rule may act on the hero any more.
  if (!h || b.empty) return;
  // The hero's box as he recorded it before his latest move.
  const double hx0 = v::kXMin.of(h), hx1 = v::kXMax.of(h), hy0 = v::kYMin.of(h), hy1 = v::kYMax.of(h);
  auto jumpPresent = [&] { return !v::kJump.value(h).isUndefined(); };
  auto jump = [&] { return v::kJump.of(h); };  // absent counts as 0
  auto overlap = [&] { return self.hitTest(h); };

  // 2. Rule A: landing from above, one fall step ahead of the top.
  if (hx1 > b.xmin && hx0 < b.xmax && hy1 < b.ymin && hy1 - 2 * jump() > b.ymin) {
    snap(h, b);
    kActivated.set(self, true);
  }
  // 3. Sides and head, while his recorded bottom is below this top.
  if (roundHalfUp(hy1) > roundHalfUp(b.ymin)) {
    if (overlap() && hx1 < b.xmin) h.setX(h.x() - v::kSpeed.of(h));
    if (overlap() && hx0 > b.xmax) h.setX(h.x() + v::kSpeed.of(h));
    if (overlap() && hy0 > b.ymax && jump() > -1) {
      double turned = -1 * jump();
      v::kJump.set(h, turned == 0 ? 0.0 : turned);  // no negative zero
    }
  }
  // 4. Rule W: walked off the block he stood on.
  if (kActivated.of(self) && !overlap() && !jumpPresent()) {
    v::kJump.set(h, 0);
    kActivated.set(self, false);
  }
  // 5. Rule B: landing while inside, above this block's registration point.
  if (overlap() && hy1 > b.ymin && jumpPresent() && h.y() < self.y()) {
    snap(h, b);
    kActivated.set(self, true);
  }
  // 6. Rule C: landing ahead of a fall that would pass the top.
  if (hy1 - jump() > b.ymin && hx0 < b.xmax && hx1 > b.xmin && jumpPresent() && h.y() < self.y()) {
    snap(h, b);
    kActivated.set(self, true);
  }
}

rt::Handlers blockHandlers() {
  rt::Handlers h;
  h.load = [](rt::Ref self) { kActivated.set(self, false); };
  h.enterFrame = [](rt::Ref self) { blockRules(self); };
  return h;
}

}  // namespace hero
