// The flight's mine field `mins`: sixteen turning mines in one strip that
// scrolls in from the right and is gone before the beam comes; the field's
// own timeline then starts the beam and the maze. A mine that reaches the
// ship's hull shakes the stage and vanishes.
#include <string>

#include "game/kind.h"
#include "game/motion.h"
#include "game/names.h"
#include "game/timeline.h"

namespace stages {

namespace {

constexpr int kFieldFrames = 608;
constexpr int kFieldGone = 481;     // the field's first frame without the mines
constexpr double kFieldStep = 8.8;  // pixels a frame to the left
constexpr double kMineTurn = 2;     // degrees a frame
constexpr int kBeamOn = 510;        // the beam comes on behind the last mines
constexpr int kMazeOn = 529;        // and the maze follows

// Where the mines stand in the field, named ones first; the last three have
// no name, so the hero's hurt list never reaches them.
struct Mine {
  double x, y;
};
constexpr Mine kMines[] = {
    {620, 120},  {760, 330},  {930, 210},  {1120, 90},  {1290, 380}, {1480, 250}, {1700, 150}, {1900, 320},
    {2150, 230}, {2400, 110}, {2640, 360}, {2900, 200}, {3150, 300}, {3400, 140}, {3650, 390}, {3880, 260},
};
constexpr int kNamedMines = 13;

void mineFrame(rt::Ref self) {
  game::spinStep(self, kMineTurn);
  if (self.currentFrame() != 1) return;
  rt::Ref root = self.root();
  rt::Ref hull = game::findPart(root, game::inst::kHull);
  if (!hull || !self.hitTest(hull)) return;
  game::find(root, game::inst::kShake).play();
  self.gotoAndStop(2);
}

void build(rt::Library& lib) {
  lib.drawing("flight.art.mine", "flight/mine");
  rt::Symbol& mine = lib.clip("flight.mine", 2);
  mine.stopEveryFrame();
  mine.place({.depth = 1, .symbol = "flight.art.mine"});  // frame 2 is empty

  rt::Symbol& field = lib.clip("flight.min2", 1);
  int depth = 1;
  for (const Mine& m : kMines) {
    const std::string name = depth <= kNamedMines ? "m" + std::to_string(depth) : "";
    field.place({.depth = depth++,
                 .name = name,
                 .symbol = "flight.mine",
                 .tf = {.x = m.x, .y = m.y},
                 .handlers = {.enterFrame = mineFrame}});
  }

  rt::Symbol& mins = lib.clip("flight.mins", kFieldFrames);
  mins.place({.depth = 1,
              .name = "min2",
              .symbol = "flight.min2",
              .last = kFieldGone - 1,
              .keys = {{1, {}}, {kFieldGone - 1, {.x = -kFieldStep * (kFieldGone - 2)}}}});
  mins.script(kBeamOn, [](rt::Ref self) { game::find(self.root(), game::inst::kBeam).play(); });
  mins.script(kMazeOn, [](rt::Ref self) { game::find(self.root(), game::inst::kMaze).play(); });
  mins.script(kFieldFrames, [](rt::Ref self) { self.stop(); });
}

GAME_KIND(game::Kind{.id = "mineField", .build = build, .symbol = "flight.mins", .phase = game::Phase::Enemies});

}  // namespace

}  // namespace stages
