// The band across the top of every stage: the HUD `men` with the life bar
// `sosmar`, its labels, the score field bound to `men.score` and the coin
// icon bobbing; and the three items each stage frame places beside it: the
// "LEVEL " label, the stage's number and the ammunition field bound to
// `shoot`. Also the hidden holder `savegame` of the coin count carried into
// stage 2.
#include <cmath>
#include <string>
#include <vector>

#include "game/kind.h"
#include "game/motion.h"
#include "game/names.h"
#include "runtime/player.h"

namespace stages {

namespace {

using namespace game;

constexpr uint32_t kInk = 0xeaf5d0, kWarm = 0xffa63d;

// Frame 1 full; every later frame shows one damage flash and stops there;
// frame 4 is the last life gone.
void buildLifeBar(rt::Library& lib) {
  for (int f = 1; f <= 4; ++f) lib.drawing("hud.art.life" + std::to_string(f), "hud/life_" + std::to_string(f));
  lib.drawing("hud.art.lifeHit", "hud/life_hit");
  rt::Symbol& hit = lib.clip("hud.lifeHit", 10);
  hit.script(10, [](rt::Ref self) { self.stop(); });
  hit.place({.depth = 1, .symbol = "hud.art.lifeHit", .last = 9, .keys = {{1, {}}, {9, {.alpha = 0}}}});

  rt::Symbol& bar = lib.clip("hud.sosmar", 4);
  bar.stopEveryFrame();
  for (int f = 1; f <= 4; ++f) {
    bar.place({.depth = 1, .symbol = "hud.art.life" + std::to_string(f), .first = f, .last = f});
    if (f > 1) bar.place({.depth = 2, .symbol = "hud.lifeHit", .first = f, .last = f});
  }
  bar.script(4, [](rt::Ref self) { var::kDead.set(self.root(), true); });
}

void build(rt::Library& lib) {
  buildLifeBar(lib);
  lib.drawing("hud.art.band", "hud/band");
  lib.drawing("hud.art.coinIcon", "hud/coin_icon");
  // Boxes in the HUD's own space, which sits at (2.5, 3) on the stage.
  lib.text("hud.text.life", rt::Rect::of(77.5, 113.5, 1, 13), "LIFE", rt::textStyle(9, kInk, rt::Align::Center, true));
  lib.text("hud.text.weapon", rt::Rect::of(358.5, 455.5, 5, 17), "WEAPON",
           rt::textStyle(9, kInk, rt::Align::Center, true));
  lib.field("hud.field.score", rt::Rect::of(459.5, 505.5, 3, 33), "score",
            rt::textStyle(18, kWarm, rt::Align::Right, true));
  lib.text("hud.text.x", rt::Rect::of(494.5, 519.5, 22, 34), "X", rt::textStyle(9, kInk, rt::Align::Center, true));
  lib.clip("hud.coinIcon", 1).place({.depth = 1, .symbol = "hud.art.coinIcon"});

  rt::Symbol& men = lib.clip("hud.men", 1);
  // The HUD starts every stage showing the score carried in.
  men.script(1, [](rt::Ref self) { game::hudVar::kScore.set(self, var::kScore.value(self.root())); });
  men.place({.depth = 1, .symbol = "hud.art.band"});
  men.place({.depth = 2, .name = "sosmar", .symbol = "hud.sosmar", .tf = {.x = 0.5, .y = -1}});
  men.place({.depth = 3, .symbol = "hud.text.life"});
  men.place({.depth = 4, .symbol = "hud.text.weapon"});
  men.place({.depth = 5, .symbol = "hud.field.score"});
  men.place({.depth = 6, .symbol = "hud.text.x"});
  // The coin icon bobs 10 px on the carriers' swing, about 68 frames a turn.
  men.place({.depth = 7, .name = "coin", .symbol = "hud.coinIcon", .tf = {.x = 527.5, .y = 21}, .handlers = bob(10)});

  // The stage's own items beside the HUD.
  lib.text("hud.text.level", rt::Rect::of(24.5, 89.5, 0.3, 11.3), "LEVEL ",
           rt::textStyle(9, kInk, rt::Align::Right, true));
  for (int n = 1; n <= 7; ++n)
    lib.text("hud.text.stage" + std::to_string(n), rt::Rect::of(24.3, 50.3, -1.8, 24.2), std::to_string(n),
             rt::textStyle(18, kWarm, rt::Align::Center, true));
  // The field is stretched 4.529 times across; its holder takes the stretch
  // back, so the digits keep their shape while the box stays where it is.
  constexpr double kStretch = 4.529;
  lib.field("hud.field.ammo", rt::Rect::of(17.07 * kStretch, 27.45 * kStretch, -1.6, 28.4),
            std::string("_root.") + var::kAmmo.name, rt::textStyle(18, kWarm, rt::Align::Center, true));
  lib.clip("hud.ammo", 1).place({.depth = 1, .symbol = "hud.field.ammo", .tf = {.xscale = 100 / kStretch}});

  // Never seen: below the stage, where the mask hides it.
  lib.text("hud.text.trel", rt::Rect::of(0, 40, 0, 14), "", rt::textStyle(9, kInk));
  lib.clip("hud.savegame", 1).place({.depth = 1, .name = "trel", .symbol = "hud.text.trel"});
}

GAME_KIND(Kind{.id = "hud", .build = build, .symbol = "hud.men", .layer = Layer::Front});
GAME_KIND(Kind{.id = "levelLabel", .build = build, .symbol = "hud.text.level", .layer = Layer::Front});
GAME_KIND(Kind{.id = "ammoField", .build = build, .symbol = "hud.ammo", .layer = Layer::Front});
GAME_KIND(Kind{.id = "savegame", .build = build, .symbol = "hud.savegame", .layer = Layer::Backdrop});
// The stage numbers, one text a stage.
constexpr const char* kStageNumbers[][2] = {{"stageNumber1", "hud.text.stage1"}, {"stageNumber2", "hud.text.stage2"},
                                            {"stageNumber3", "hud.text.stage3"}, {"stageNumber4", "hud.text.stage4"},
                                            {"stageNumber5", "hud.text.stage5"}, {"stageNumber6", "hud.text.stage6"},
                                            {"stageNumber7", "hud.text.stage7"}};
std::vector<Kind> stageNumbers() {
  std::vector<Kind> out;
  for (auto& [id, symbol] : kStageNumbers)
    out.push_back({.id = id, .build = build, .symbol = symbol, .layer = Layer::Front});
  return out;
}
GAME_KINDS(stageNumbers());

}  // namespace

}  // namespace stages
