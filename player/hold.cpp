// The hold clip `akh`: far off the stage, it keeps the hero frozen and
// hidden every frame while `poyan` is 1; its frame 2 lets him go.
#include "game/kind.h"
#include "game/look.h"
#include "game/names.h"
#include "player/hero.h"
#include "runtime/clip.h"

namespace hero {

namespace {

namespace v = game::heroVar;

void holdEachFrame(rt::Ref self) {
  rt::Ref root = self.root();
  if (!game::var::kHeroHeld.of(root)) return;
  rt::Ref h = game::find(root, game::inst::kHero);
  h.gotoAndStop("ozaka");
  v::kSpeed.set(h, 0);
  v::kJump.set(h, 0);
  v::kFall.set(h, false);
  v::kMaxFall.set(h, 0);
  h.setVisible(false);
}

void release(rt::Ref self) {
  rt::Ref root = self.root();
  game::var::kOrbitRate.set(root, 0.03);
  game::var::kHeroHeld.set(root, false);
  rt::Ref h = game::find(root, game::inst::kHero);
  v::kSpeed.set(h, hero::kWalkSpeed);
  v::kJump.set(h, 0);
  v::kFall.set(h, true);
  v::kMaxFall.set(h, hero::kMaxFall);
  v::kJumpHeight.set(h, hero::kJumpHeight);
  game::bossVar::kLeft.set(game::find(root, game::inst::kBoss), 5);
}

void build(rt::Library& lib) {
  lib.drawing("hero.holdCover", "hero/hold_cover");
  // A nearly transparent cover on frame 1.
  rt::Symbol& akh = lib.clip(kHold, 2);
  akh.stopEveryFrame();
  akh.place({.depth = 1, .symbol = "hero.holdCover", .tf = {.alpha = game::kHiddenAlpha}});
  akh.script(1, [](rt::Ref self) { self.setOnEnterFrame(holdEachFrame); });
  akh.script(2, release);
}

GAME_KIND(game::Kind{.id = "hold", .build = build, .symbol = kHold, .phase = game::Phase::HeroGear});

}  // namespace

}  // namespace hero
