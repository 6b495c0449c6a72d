// The intro's timing from the program's start: the cover fades for 100
// frames, the first logo plays to its frame 163 and starts the second, the
// second squashes the first as it lands on its frame 14 and enters the
// story on its frame 175.
#include <gtest/gtest.h>

#include "game/names.h"
#include "game/timeline.h"
#include "tests/support/game.h"

namespace {

using testsupport::Game;

TEST(Intro, LogosFollowEachOtherOnTheirFrames) {
  Game g;
  rt::Ref qor = g.at("qor"), lupi = g.at("lupi"), shake = g.at(game::inst::kShake);
  int qorOn = 0, lupiOn = 0, squashedOn = 0, shakeOn = 0, storyOn = 0;
  for (int n = 1; n <= 600 && !storyOn; ++n) {
    const int q = qor.currentFrame(), l = lupi.currentFrame();
    g.step();
    if (g.root().currentFrame() == game::kStory) {
      storyOn = n;
      EXPECT_EQ(l, 174);
      break;
    }
    if (q == 1 && qor.currentFrame() == 2) qorOn = n;
    if (l == 1 && lupi.currentFrame() == 2) lupiOn = n;
    if (!squashedOn && qor.currentFrame() == qor.totalFrames()) squashedOn = lupi.currentFrame();
    if (!shakeOn && shake.isPlaying()) shakeOn = lupi.currentFrame();
  }
  EXPECT_EQ(qorOn, 101);  // 100 + 162 + 173 frames from the start to the story
  EXPECT_EQ(lupiOn - qorOn, 162);
  EXPECT_EQ(squashedOn, 14);
  EXPECT_EQ(shakeOn, 14);
  EXPECT_EQ(storyOn - lupiOn, 173);
}

}  // namespace
