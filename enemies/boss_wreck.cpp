// The boss's wreck `king`: put at the boss's x as it explodes, it falls
// from the boss's height to the ground over 66 frames and lies there.
#include "game/kind.h"
#include "game/names.h"

namespace enemies {

namespace {

constexpr int kFrames = 67;
constexpr double kFall = 290;  // from the boss's height to the ground

void build(rt::Library& lib) {
  lib.drawing("boss.art.wreck", "boss/wreck");
  rt::Symbol& s = lib.clip("boss.king", kFrames);
  s.script(1, [](rt::Ref self) { self.stop(); });
  s.script(kFrames, [](rt::Ref self) { self.stop(); });
  // It tumbles as it drops, faster towards the end.
  s.place(
      {.depth = 1,
       .symbol = "boss.art.wreck",
       .first = 2,
       .last = kFrames,
       .keys = {
           {2, {.rotation = 0}}, {30, {.y = kFall * 0.25, .rotation = -18}}, {kFrames, {.y = kFall, .rotation = -8}}}});
}

GAME_KIND(game::Kind{.id = "bossWreck", .build = build, .symbol = "boss.king", .layer = game::Layer::Platforms});

}  // namespace

}  // namespace enemies
