// The hit glare `vostek`: a white flash over the whole stage when a bullet
// strikes. Idle on its empty first frame; play() runs the seven glare
// frames once and it wraps back to idle. A play() while it runs is a play
// on a playing clip, so a second strike does not restart it.
#include <iterator>

#include "game/kind.h"
#include "game/look.h"

namespace enemies {

namespace {

constexpr const char* kGlareArt = "enemies.art.glare";
constexpr const char* kGlare = "enemies.glare";
// Frames 2 to 8, out of 255: a sharp rise and a slow fade.
constexpr double kAlphas[] = {72, 174, 233, 255, 125, 39, 13};
constexpr int kFrames = 1 + int(std::size(kAlphas));

void build(rt::Library& lib) {
  // A full-stage flash: reduced flashing softens it.
  lib.drawing(kGlareArt, "enemies/glare").flash = true;
  rt::Symbol& s = lib.clip(kGlare, kFrames);
  s.script(1, [](rt::Ref self) { self.stop(); });
  rt::Placement p{.depth = 1, .symbol = kGlareArt, .first = 2, .last = kFrames};
  for (int f = 2; f <= kFrames; ++f) p.keys.push_back({f, {.alpha = game::alphaOf255(kAlphas[f - 2])}});
  s.place(std::move(p));
}

// Drawn over everything else on the stage, the hero included.
GAME_KIND(game::Kind{
    .id = "glare", .build = build, .symbol = kGlare, .phase = game::Phase::None, .layer = game::Layer::Front});

}  // namespace

}  // namespace enemies
