// Stage 7's barrier `ohyes`: a pusher that holds the hero back until the
// spring pad opens it; its second frame is the open barrier's glow alone.
#include "game/kind.h"
#include "game/look.h"
#include "player/parts.h"

namespace hero {

namespace {

void build(rt::Library& lib) {
  lib.drawing("hero.art.barrierGlow", "stage/barrier");
  rt::Symbol& barrier = lib.clip("hero.barrier", 2);
  barrier.stopEveryFrame();
  lib.drawing("hero.art.barrierZone", "stage/pusher");
  barrier.place({.depth = 1, .symbol = "hero.art.barrierZone", .tf = {.alpha = game::kHiddenAlpha}});
  // The barrier's picture, drawn apart from its (hidden) push zone.
  barrier.place({.depth = 2, .symbol = "hero.art.barrierGlow", .tf = {.alpha = 85}});
}

rt::Handlers handlers(const game::Row& row, const game::Stage&) {
  rt::Handlers h;
  h.enterFrame = [push = row.params.get(game::param::kPush)](rt::Ref self) { pushHero(self, push); };
  return h;
}

GAME_KIND(game::Kind{.id = "barrier",
                     .build = build,
                     .symbol = "hero.barrier",
                     .phase = game::Phase::AfterBlocks,
                     .handlers = handlers,
                     .box = rt::Rect::of(0, 48, 0, 120)});

}  // namespace

}  // namespace hero
