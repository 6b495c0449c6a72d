// The final stage's fade `xfx2`: the fade of the other stages' exits, but
// the stage's sounds are already stopped and its end shows the credits.
#include "game/kind.h"
#include "game/timeline.h"
#include "runtime/player.h"
#include "stages/fade.h"

namespace stages {

namespace {

void build(rt::Library& lib) {
  fadeClip(lib, "stage.xfx2").script(kFadeFrames, [](rt::Ref self) {
    rt::Player& player = self.player();
    self.root().gotoAndStop(game::kCredits);  // "payan"
    player.stopAllSounds();
    self.stop();
  });
}

GAME_KIND(game::Kind{.id = "endingFade", .build = build, .symbol = "stage.xfx2", .layer = game::Layer::Front});

}  // namespace

}  // namespace stages
