// The final stage's parked helicopter `sleep`. Frame 1 shows it; the hero's
// touch starts the take-off `hhhh`, stops every sound and sends it to its
// empty frame 2, which starts the boss music. Once the boss is down the
// watcher plays it on through the victory, frames 3 to 8, which hold the
// escorts still and end on the victory sound. Nothing is drawn after frame 1,
// so the touch cannot find it again and undo the victory.
#include "game/kind.h"
#include "game/names.h"
#include "game/screens_button.h"
#include "runtime/player.h"

namespace stages {

namespace {

constexpr int kFrames = 8;
constexpr int kParked = 1;
constexpr int kFlown = 2;
constexpr int kVictory = 3;
constexpr int kLoopForever = 65535;
// `how` once the victory has begun, so the watcher falls silent.
constexpr double kWon = 12;

// The picture's box, as its SVG gives it.
const rt::Rect kBox = rt::Rect::of(0, 150, 0, 134);

// The boss and its escorts belong to the fight, and may have gone already;
// they are reached without the path check.
void holdEscorts(rt::Ref self) {
  rt::Ref root = self.root();
  for (game::Inst escort : {game::inst::kEscortRight, game::inst::kEscortBottom, game::inst::kEscortTop})
    game::findPart(root, escort).gotoAndStop(1);
}

void victory(rt::Ref self) {
  self.player().stopAllSounds();
  game::var::kFinalFrogsLeft.set(self.root(), kWon);
  self.setOnEnterFrame(holdEscorts);
}

void build(rt::Library& lib) {
  lib.drawing("stage.art.parkedHelicopter", "stage/parked_helicopter");
  rt::Symbol& s = lib.clip("stage.sleep", kFrames);
  s.script(kParked, [](rt::Ref self) { self.stop(); });
  s.script(kFlown, [](rt::Ref self) {
    self.stop();
    game::startSound(self, "boss", 0, kLoopForever);
  });
  s.script(kVictory, victory);
  s.script(kFrames, [](rt::Ref self) {
    game::startSound(self, "victory");
    self.stop();
  });
  s.place({.depth = 1, .symbol = "stage.art.parkedHelicopter", .last = kParked});
}

void touch(const rt::Ref& hero) {
  rt::Ref root = hero.root();
  if (!hero.hitTest(game::find(root, game::inst::kParkedHelicopter))) return;
  game::find(root, game::inst::kTakeOff).play();
  hero.player().stopAllSounds();
  game::find(root, game::inst::kParkedHelicopter).gotoAndStop(kFlown);
}

GAME_KIND(game::Kind{.id = "parkedHelicopter",
                     .build = build,
                     .symbol = "stage.sleep",
                     .layer = game::Layer::Backdrop,
                     .box = kBox,
                     .touch = game::Touch{.rank = 3, .test = touch}});

}  // namespace

}  // namespace stages
