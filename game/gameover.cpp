// Frame 20, "games": the game-over picture growing into place; and the white
// fade `gameover` that every stage holds for the death sequence to start.
#include "game/game.h"
#include "game/names.h"
#include "game/screens.h"
#include "game/screens_button.h"
#include "runtime/player.h"

namespace game {

namespace {

constexpr int kPictureFrames = 60;
constexpr int kFadeFrames = 39;

rt::Transform at(double x, double y, double xscale, double yscale, double alpha = 100) {
  rt::Transform t;
  t.x = x, t.y = y, t.xscale = xscale, t.yscale = yscale, t.alpha = alpha;
  return t;
}

void buildPicture(rt::Library& lib) {
  lib.drawing("screens.gameOverArt", "screens/game_over");
  rt::Symbol& pic = lib.clip("screens.gameOverPicture", kPictureFrames);
  // Grows out of the middle of its final place: at 45.8 % x 35.2 % the
  // picture's centre is already where it ends up.
  rt::Placement p{.depth = 1,
                  .symbol = "screens.gameOverArt",
                  .last = kPictureFrames,
                  .tf = {.x = 87.1, .y = 25.6, .xscale = 45.8, .yscale = 35.2}};
  p.keys = {{1, at(87.1, 25.6, 45.8, 35.2)}, {kPictureFrames, at(0, 0, 100, 100)}};
  pic.place(p);
  pic.script(2, [](rt::Ref self) { startSound(self, kGameOverSound); });
  pic.script(kPictureFrames, [](rt::Ref self) { self.stop(); });
}

void buildFade(rt::Library& lib) {
  lib.drawing("screens.whiteOut", "screens/white_out");
  rt::Symbol& fade = lib.clip("screens.gameover", kFadeFrames);
  // Empty at frame 1; from 3/256 on frame 2 to 249/256 on frame 37, then
  // solid white.
  rt::Placement white{.depth = 1, .symbol = "screens.whiteOut", .first = 2, .last = kFadeFrames};
  white.keys = {{2, at(0, 0, 100, 100, 3 * 100.0 / 256)},
                {37, at(0, 0, 100, 100, 249 * 100.0 / 256)},
                {38, at(0, 0, 100, 100, 100)}};
  fade.place(white);
  fade.script(1, [](rt::Ref self) { self.stop(); });
  fade.script(kFadeFrames, [](rt::Ref self) {
    self.player().stopAllSounds();
    rt::Ref root = self.root();
    var::kScore.set(root, 0);
    root.gotoAndStop("games");
  });
}

}  // namespace

void buildGameOver(rt::Library& lib) {
  buildPicture(lib);
  buildFade(lib);

  rt::Symbol& r = root(lib);
  r.place({.depth = layer::kScreenContent,
           .name = "gameOverPicture",
           .symbol = "screens.gameOverPicture",
           .first = kGameOver,
           .last = kGameOver,
           .tf = {.x = 57.4, .y = 105.8, .xscale = 124.5}});
  // One fade per stage frame, so every stage starts with a fresh one.
  for (int f : kStageFrames)
    r.place({.depth = layer::kGameOverFade,
             .name = inst::kWhiteOut.name,
             .symbol = "screens.gameover",
             .first = f,
             .last = f,
             .tf = {.x = -240.1, .y = -87.0}});
}

}  // namespace game
