// The final stage's parked helicopter `sleep`: touching it starts the
// take-off `hhhh`, stops every sound and sends it to its frame 2. Its clips
// come with the final stage; until then its touch finds nothing.
#include "game/kind.h"
#include "game/names.h"
#include "runtime/player.h"

namespace stages {

namespace {

void touch(const rt::Ref& hero) {
  rt::Ref root = hero.root();
  if (!hero.hitTest(game::find(root, game::inst::kParkedHelicopter))) return;
  game::find(root, game::inst::kTakeOff).play();
  hero.player().stopAllSounds();
  game::find(root, game::inst::kParkedHelicopter).gotoAndStop(2);
}

GAME_KIND(game::Kind{.id = "parkedHelicopter", .touch = game::Touch{.rank = 3, .test = touch}});

}  // namespace

}  // namespace stages
