// The final stage's night `dark`: black over the stage until the take-off
// lifts it. Frame 1 holds the night; frames 2 to 6 fade it out and frame 7
// is empty and stops.
#include <vector>

#include "game/kind.h"
#include "game/look.h"

namespace stages {

namespace {

constexpr int kFrames = 7;
// Alphas (of 255) on frames 1 to 6.
constexpr double kNight[] = {169, 128, 77, 46, 16, 0};

void build(rt::Library& lib) {
  lib.drawing("stage.art.night", "start/dim");
  rt::Symbol& s = lib.clip("stage.dark", kFrames);
  s.script(1, [](rt::Ref self) { self.stop(); });
  s.script(kFrames, [](rt::Ref self) { self.stop(); });
  std::vector<rt::Keyframe> keys;
  int at = 1;
  for (double a : kNight) keys.push_back({at++, {.alpha = game::alphaOf255(a)}});
  s.place({.depth = 1, .name = "cover", .symbol = "stage.art.night", .last = kFrames - 1, .keys = std::move(keys)});
}

GAME_KIND(game::Kind{.id = "night", .build = build, .symbol = "stage.dark", .layer = game::Layer::Front});

}  // namespace

}  // namespace stages
