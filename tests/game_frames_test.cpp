// The lengths of the game's timed clips, as the design fixes them: a timer,
// a sequence or a cooling strip one frame short or long shifts everything
// its last frame or its wrap starts, and most of them show nothing that
// another test would see move.
#include <gtest/gtest.h>

#include <string>

#include "game/names.h"
#include "game/timeline.h"
#include "tests/support/game.h"

namespace {

using testsupport::Game;

TEST(Frames, EachTimedClipHasItsLength) {
  const struct {
    int frame;  // of the main timeline
    const char* path;
    int frames;
  } cases[] = {
      // The intro's two logos.
      {game::kIntro, "qor", 164},
      {game::kIntro, "lupi", 175},
      // Hurt and death, on every stage on foot.
      {game::kStage1, game::inst::kHurt.name, 89},
      {game::kStage1, "ohhh", 8},
      {game::kStage1, "kipa", 22},
      {game::kStage1, game::inst::kLifeBar.name, 4},
      {game::kStage1, game::inst::kDeathCloud.name, 88},
      {game::kStage1, "gameover", 39},
      {game::kStage1, "blinkWatch", 52},
      {game::kStage3, "armorr", 54},
      // Carriers: the health bars, the spin's timer, the dive and its strip.
      {game::kStage1, "s.blood", 4},
      {game::kStage2, "b.blood", 5},
      {game::kStage3, "bq.blood", 5},
      {game::kStage3, "a.blood", 4},
      {game::kStage3, "spinTimer", 220},
      {game::kStage6, "k.blood", 4},
      {game::kStage6, game::inst::kDive.name, 130},
      {game::kStage6, "k.diveTrigger", 229},
      // The flight's course and its end.
      {game::kFlight, game::inst::kMineField.name, 608},
      {game::kFlight, game::inst::kBeam.name, 90},
      {game::kFlight, game::inst::kMaze.name, 821},
      {game::kFlight, "las", 1161},
      {game::kFlight, "akhar2", 54},
      {game::kFlight, game::inst::kFormation.name, 2},
      {game::kFlight, game::inst::kGoalTimer.name, 110},
      {game::kFlight, game::inst::kFlightFade.name, 11},
      // The final stage: the boss, its timers and escorts, the ending.
      {game::kStage7, game::inst::kBoss.name, 2},
      {game::kStage7, "enem.blood", 11},
      {game::kStage7, "enem.plasma2.led", 12},
      {game::kStage7, game::inst::kBossSpot.name, 33},
      {game::kStage7, game::inst::kParkedHelicopter.name, 8},
      {game::kStage7, game::inst::kTakeOff.name, 50},
      {game::kStage7, game::inst::kDark.name, 7},
      {game::kStage7, game::inst::kBossHold.name, 22},
      {game::kStage7, game::inst::kAttackPause.name, 102},
      {game::kStage7, game::inst::kEscortTimer.name, 225},
      {game::kStage7, game::inst::kEscortTop.name, 113},
      {game::kStage7, game::inst::kEscortRight.name, 90},
      {game::kStage7, game::inst::kEscortBottom.name, 113},
      {game::kStage7, game::inst::kGroundBlast.name, 113},
      {game::kStage7, game::inst::kBossWreck.name, 67},
      {game::kStage7, "v1", 2},
      {game::kStage7, game::inst::kEnding.name, 106},
      {game::kStage7, game::inst::kEndingFade.name, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " on frame " + std::to_string(c.frame));
    Game g;
    g.enter(c.frame);
    g.step();
    const rt::Ref clip = g.at(c.path);
    ASSERT_TRUE(clip.valid());
    EXPECT_EQ(clip.totalFrames(), c.frames);
  }
}

}  // namespace
