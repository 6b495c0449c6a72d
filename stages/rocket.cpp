// Stage 6's rocket `moshak`: once `boro` is 1, touching it starts the
// take-off `mc` on the main timeline and holds the hero. Its clips come
// with the stage's exit; until then its touch finds nothing.
#include "game/kind.h"
#include "game/names.h"

namespace stages {

namespace {

void touch(const rt::Ref& hero) {
  rt::Ref root = hero.root();
  if (!hero.hitTest(game::find(root, game::inst::kRocket)) || !rt::equals(root.get(game::var::kRocketOpen), 1)) return;
  game::find(root, game::inst::kLaunch).play();
  game::holdHero(root);
  game::find(root, game::inst::kRocket).gotoAndStop(2);
}

GAME_KIND(game::Kind{.id = "rocket", .touch = game::Touch{.rank = 2, .test = touch}});

}  // namespace

}  // namespace stages
