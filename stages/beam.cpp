// The flight's beam `teg`: a hurting barrier down the stage's left side.
// Played by the mine field's end, it shows from its frame 2 and creeps right
// until it holds on frame 40, so the maze's pushers herd the ship towards
// it. Played again once the maze is through, it slides back out to the left,
// is gone from frame 56 and on frame 90 sets the laser battery going.
#include "game/kind.h"
#include "game/names.h"

namespace stages {

namespace {

constexpr int kBeamFrames = 90;
constexpr int kHold = 40;       // where the first play() ends
constexpr int kGone = 56;       // the first frame without the barrier
constexpr double kStartX = 0;   // the barrier's middle on frame 2
constexpr double kCreep = 0.8;  // pixels a frame to the right, frames 2 to 40
constexpr double kBack = 5;     // pixels a frame to the left, from frame 41

void build(rt::Library& lib) {
  lib.drawing("flight.art.tegh2", "flight/beam");
  lib.drawing("flight.art.beamEnds", "flight/beam_ends");
  // The harmful part is the beam alone; its emitters sit above and below
  // the stage and never touch.
  rt::Symbol& tegh = lib.clip("flight.tegh", 1);
  tegh.place({.depth = 1, .name = "tegh2", .symbol = "flight.art.tegh2"});
  tegh.place({.depth = 2, .symbol = "flight.art.beamEnds"});

  rt::Symbol& teg = lib.clip("flight.teg", kBeamFrames);
  teg.script(1, [](rt::Ref self) { self.stop(); });
  teg.script(kHold, [](rt::Ref self) { self.stop(); });
  teg.script(kBeamFrames, [](rt::Ref self) {
    self.stop();
    game::find(self.root(), game::inst::kGuns).play();
  });
  const double held = kStartX + kCreep * (kHold - 2);
  teg.place(
      {.depth = 1,
       .name = "tegh",
       .symbol = "flight.tegh",
       .first = 2,
       .last = kGone - 1,
       .keys = {{2, {.x = kStartX}}, {kHold, {.x = held}}, {kGone - 1, {.x = held - kBack * (kGone - 1 - kHold)}}}});
}

GAME_KIND(game::Kind{.id = "beam", .build = build, .symbol = "flight.teg", .phase = game::Phase::Enemies});

}  // namespace

}  // namespace stages
