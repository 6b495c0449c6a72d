// Dying: the explosion `badal` that replaces the dead hero, shaking the
// stage and starting the white-out `gameover` on its way; and "HARA  KIRI !"
// for the stages where an empty magazine ends the game.
#include "game/kind.h"
#include "game/names.h"
#include "game/screens_button.h"
#include "player/parts.h"
#include "runtime/player.h"

namespace hero {

namespace {

using namespace game;

void build(rt::Library& lib) {
  for (int i = 1; i <= 4; ++i) lib.drawing("hero.art.badal" + std::to_string(i), "hero/badal_" + std::to_string(i));
  rt::Symbol& b = lib.clip("hero.badal", 88);
  b.script(1, [](rt::Ref self) { self.stop(); });
  b.script(2, [](rt::Ref self) { startSound(self, "explode"); });
  b.script(12, [](rt::Ref self) { find(self.root(), inst::kShake).play(); });
  b.script(30, [](rt::Ref self) { find(self.root(), inst::kWhiteOut).play(); });
  b.script(88, [](rt::Ref self) {
    var::kDeathArmed.set(self.root(), false);
    self.stop();
  });
  // Fire, then smoke rising off it.
  b.place({.depth = 1, .symbol = "hero.art.badal1", .first = 2, .last = 10});
  b.place({.depth = 1, .symbol = "hero.art.badal2", .first = 11, .last = 24});
  b.place({.depth = 1, .symbol = "hero.art.badal3", .first = 25, .last = 50, .keys = {{25, {}}, {50, {.y = -20}}}});
  b.place({.depth = 1,
           .symbol = "hero.art.badal4",
           .first = 51,
           .last = 88,
           .keys = {{51, {.y = -20}}, {88, {.y = -60, .alpha = 0}}}});

  rt::TextStyle ink = rt::textStyle(28, 0xff6b5e, rt::Align::Center, true);
  lib.text("hero.text.hara", rt::Rect::of(-200, 200, -20, 20), "HARA  KIRI !", ink);
  rt::Symbol& hara = lib.clip("hero.hara", 84);
  hara.script(1, [](rt::Ref self) { self.stop(); });
  hara.script(25, [](rt::Ref self) { self.stop(); });
  hara.place({.depth = 1, .symbol = "hero.text.hara", .first = 2, .last = 84, .keys = {{2, {.alpha = 0}}, {25, {}}}});
}

GAME_KIND(Kind{.id = "deathCloud", .build = build, .symbol = "hero.badal", .layer = Layer::Front});
GAME_KIND(Kind{.id = "haraKiri", .build = build, .symbol = "hero.hara", .layer = Layer::Front});

}  // namespace

}  // namespace hero
