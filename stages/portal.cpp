// The exit portal `exit`: touching its zone `mame` sends the portal to its
// frame 50 and holds the hero. The portal's clip itself comes with the
// stage-clear sequence; until then its touch finds nothing.
#include "game/kind.h"
#include "game/names.h"

namespace stages {

namespace {

void touch(const rt::Ref& hero) {
  rt::Ref root = hero.root();
  if (!hero.hitTest(game::find(root, game::inst::kPortalZone))) return;
  game::find(root, game::inst::kPortal).gotoAndPlay(50);
  game::holdHero(root);
}

GAME_KIND(game::Kind{.id = "portal", .touch = game::Touch{.rank = 1, .test = touch}});

}  // namespace

}  // namespace stages
