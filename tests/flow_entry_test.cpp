// What entering a screen of the main timeline sets, where a slip would go
// unseen until much later in a run.
#include <gtest/gtest.h>

#include "game/names.h"
#include "game/timeline.h"
#include "tests/support/game.h"

namespace {

using testsupport::Game;

// Every interlude arms the weapon again but the fourth, which leaves it as
// the stage left it (quirk::kInterludeFourKeepsWeaponFlag).
TEST(FlowEntry, EveryInterludeButTheFourthArmsTheWeapon) {
  for (int frame : game::kInterludes) {
    SCOPED_TRACE(frame);
    for (bool before : {false, true}) {
      Game g;
      game::var::kArmed.set(g.root(), before);
      g.enter(frame);
      g.step();
      EXPECT_EQ(game::var::kArmed.of(g.root()), frame == game::kInterlude4 ? before : true);
    }
  }
}

}  // namespace
