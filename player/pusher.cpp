// Side pushers: a hidden zone that moves the hero sideways while he
// overlaps it (the stage edges, the sides of a block he could walk into).
#include "game/kind.h"
#include "game/look.h"
#include "game/names.h"
#include "player/parts.h"

namespace hero {

namespace {

void build(rt::Library& lib) {
  // A 48 x 120 rectangle, stretched onto each row's box.
  lib.drawing("hero.art.pusher", "stage/pusher");
  lib.clip("hero.pusher", 1).place({.depth = 1, .symbol = "hero.art.pusher", .tf = {.alpha = game::kHiddenAlpha}});
}

// A row's `push` is added to the hero's _x on every frame he overlaps.
rt::Handlers handlers(const game::Row& row, const game::Stage&) {
  rt::Handlers h;
  h.enterFrame = [push = row.params.get(game::param::kPush)](rt::Ref self) { pushHero(self, push); };
  return h;
}

GAME_KIND(game::Kind{.id = "pusher",
                     .build = build,
                     .symbol = "hero.pusher",
                     .phase = game::Phase::AfterBlocks,
                     .handlers = handlers,
                     .box = rt::Rect::of(0, 48, 0, 120)});

}  // namespace

void pushHero(const rt::Ref& self, double push) {
  rt::Ref h = game::find(self.root(), game::inst::kHero);
  if (self.hitTest(h)) h.setX(h.x() + push);
}

}  // namespace hero
