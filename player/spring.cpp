// Stage 7's spring pad `vax`: a hidden block that throws the hero up the
// moment he touches it, then goes to its empty frame, which opens the
// barrier. It acts before the hero's update, so it is drawn over him; he is
// never standing under it, since it throws him at once.
#include "game/kind.h"
#include "game/look.h"
#include "game/names.h"
#include "player/parts.h"

namespace hero {

namespace {

void build(rt::Library& lib) {
  lib.drawing("hero.art.zone", "stage/zone");
  lib.drawing("hero.art.springPad", "stage/spring");
  rt::Symbol& vax = lib.clip("hero.block.spring", 2);
  vax.stopEveryFrame();
  vax.place({.depth = 1, .symbol = "hero.art.zone", .tf = {.alpha = game::kHiddenAlpha}});
  // What the player sees of it, inside the same box.
  vax.place({.depth = 2, .symbol = "hero.art.springPad"});
  vax.script(2, [](rt::Ref self) { game::find(self.root(), game::inst::kBarrier).gotoAndStop(2); });
}

void touch(const rt::Ref& hero) {
  rt::Ref root = hero.root();
  if (!hero.hitTest(game::find(root, game::inst::kSpringPad))) return;
  game::heroVar::kJump.set(hero, 16.5);
  game::heroVar::kFall.set(hero, true);
  game::find(root, game::inst::kSpringPad).gotoAndStop(2);
}

rt::Handlers handlers(const game::Row&, const game::Stage&) { return blockHandlers(); }

GAME_KIND(game::Kind{.id = "spring",
                     .build = build,
                     .symbol = "hero.block.spring",
                     .phase = game::Phase::BeforeHero,  // quirk::kEarlyBlocks
                     .layer = game::Layer::Front,
                     .handlers = handlers,
                     .box = rt::Rect::of(0, 202, 0, 75),
                     .touch = game::Touch{.rank = 4, .test = touch}});

}  // namespace

}  // namespace hero
