// Coins: one point each. Touched on their first frame, they raise the HUD's
// `score`, the score `sv` and the hidden carry `savegame.trel`, then turn
// into three spinning sparkles with a chink, so each counts once.
#include <string>

#include "game/kind.h"
#include "game/names.h"
#include "game/screens_button.h"
#include "runtime/player.h"
#include "stages/sparkle.h"

namespace stages {

namespace {

using namespace game;

void build(rt::Library& lib) {
  buildSparkle(lib);

  lib.drawing("stage.art.coin", "stage/coin");
  rt::Symbol& coin = lib.clip("stage.coin", 2);
  coin.stopEveryFrame();
  coin.place({.depth = 1, .symbol = "stage.art.coin"});
  coin.script(2, [](rt::Ref self) { startSound(self, "coin"); });
  // The body spans 0..16 both ways from the origin; the sparkles burst
  // within it.
  const double at[3][2] = {{2, 4}, {14, 6}, {8, 14}};
  for (int i = 0; i < 3; ++i)
    coin.place({.depth = 2 + i, .symbol = kSparkle, .first = 2, .last = 2, .tf = {.x = at[i][0], .y = at[i][1]}});
}

void take(rt::Ref self) {
  if (self.currentFrame() != 1) return;
  rt::Ref root = self.root();
  if (!self.hitTest(find(root, inst::kHero))) return;
  rt::Ref men = find(root, inst::kHud);
  hudVar::kScore.set(men, hudVar::kScore.of(men) + 1);
  var::kScore.set(root, var::kScore.of(root) + 1);
  // The carry is a text, and adding to a text appends: it is never shown,
  // and the HUD takes `sv` over it on the next stage (quirk::kScoreCarryAppends).
  if (rt::Ref trel = findPart(root, inst::kScoreCarry)) game::prop::kText.set(trel, game::prop::kText.of(trel) + "1");
  self.gotoAndStop(2);
}

rt::Handlers handlers(const Row&, const Stage&) {
  rt::Handlers h;
  h.enterFrame = take;
  return h;
}

GAME_KIND(Kind{.id = "coin", .build = build, .symbol = "stage.coin", .phase = Phase::Items, .handlers = handlers});

}  // namespace

}  // namespace stages
