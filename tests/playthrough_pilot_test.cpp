// The playthrough: what its hands write replays the same game in the real
// program, and its controllers get through the stages they are for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/automation.h"
#include "app/launch.h"
#include "runtime/keycodes.h"
#include "tests/support/run.h"
#include "tools/playthrough/flight.h"
#include "tools/playthrough/foot.h"
#include "tools/playthrough/pilot.h"

namespace {

namespace fs = std::filesystem;

// The game as the headless program builds it.
struct Headless {
  app::Layout layout = app::findLayout(MURKVALE_BUILD_DIR);
  rt::Library lib;
  std::unique_ptr<rt::Player> player;
  std::unique_ptr<play::Pilot> pilot;
  Headless() {
    EXPECT_EQ(app::buildGame(lib, layout), "");
    player = std::make_unique<rt::Player>(lib, app::headlessPlayer(1, "", layout));
    player->start();
    pilot = std::make_unique<play::Pilot>(*player);
  }
  // Straight onto a main-timeline frame, as no written script may go.
  void enter(int frame) {
    player->root().gotoAndStop(frame);
    player->step();
  }
};

bool waitFor(play::Pilot& p, int frame, int limit) {
  for (int i = 0; i < limit && p.screen() != frame; ++i) p.step();
  return p.screen() == frame;
}

TEST(PlaythroughPilot, WritesReleasesBeforePressesAndOnlyWhatChanged) {
  Headless g;
  play::Pilot& p = *g.pilot;
  p.step(3);
  p.hold({rt::key::kLeft});
  p.step();
  p.hold({rt::key::kLeft, rt::key::kSpace});
  p.step();
  p.hold({rt::key::kLeft, rt::key::kSpace});
  p.step(2);
  p.hold({rt::key::kRight});
  p.step();
  p.hold({});
  EXPECT_EQ(p.script(),
            "wait 3\nkeydown 37\nwait 1\nkeydown 32\nwait 3\nkeyup 32\nkeyup 37\nkeydown 39\nwait 1\nkeyup 39\n");
  EXPECT_FALSE(g.player->keyIsDown(rt::key::kLeft));
  EXPECT_FALSE(p.clickOn("nothing"));
}

// Through the screens to stage 1, walking and firing there: the written
// script, run by the program, ends where the pilot's own game ended.
TEST(PlaythroughPilot, ScriptReplaysTheSameGame) {
  Headless g;
  play::Pilot& p = *g.pilot;
  ASSERT_TRUE(waitFor(p, 2, 1000));
  p.step(2);
  ASSERT_TRUE(p.clickOn("skip"));
  ASSERT_TRUE(waitFor(p, 3, 10));
  p.step(2);
  ASSERT_TRUE(p.clickOn("play"));
  ASSERT_TRUE(waitFor(p, 4, 200));
  p.step(60);
  for (int i = 0; i < 90; ++i) {
    // A little of everything: walks both ways, jumps, shots.
    std::set<int> keys;
    if (i % 30 < 12) keys.insert(rt::key::kRight);
    if (i % 30 >= 20) keys.insert(rt::key::kLeft);
    if (i % 30 == 14) keys.insert(rt::key::kSpace);
    if (i % 45 == 5) keys.insert(rt::key::kUp);
    p.hold(keys);
    p.step();
  }
  p.hold({});
  p.step(5);
  std::ostringstream s;
  s << "seed 1\n" << p.script();
  for (const char* path : {"_root._currentframe", "_root.circle._x", "_root.circle._y", "_root.shoot", "_root.s._x"})
    s << "expect " << path << " == " << app::formatValue(p.root().getPath(path)) << "\n";
  EXPECT_LT(p.num("shoot"), 17) << "the walk fired nothing";
  fs::path dir = fs::temp_directory_path() / ("murkvale-pilot-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path script = dir / "replay.txt";
  std::ofstream(script) << s.str();
  testsupport::Outcome r = testsupport::runGame(dir.string(), script.string());
  fs::remove_all(dir);
  EXPECT_EQ(r.status, 0) << r.out << "\n--- script ---\n" << s.str();
}

// Stage 1 from its entry: both targets shot with ammunition to spare (the
// last cartridge would end the game), the key taken from the ledge, the
// portal entered.
TEST(PlaythroughFoot, ClearsStageOne) {
  Headless g;
  g.enter(4);
  EXPECT_TRUE(play::playFoot(*g.pilot, play::footStage(1), 3000, false));
  EXPECT_EQ(g.pilot->screen(), 5);
}

// Stage 5 from its entry: the turret's beam is waited out at the right edge.
TEST(PlaythroughFoot, ClearsStageFive) {
  Headless g;
  g.enter(12);
  EXPECT_TRUE(play::playFoot(*g.pilot, play::footStage(5), 4000, false));
  EXPECT_EQ(g.pilot->screen(), 13);
}

// The whole course from the flight's entry: no hurt on the way, and the
// ram breaks most of the formation's frogs before the goal line is crossed.
TEST(PlaythroughFlight, FliesTheCourseAndRamsTheFormation) {
  Headless g;
  g.enter(15);
  play::Pilot::Mark kept;
  play::Pilot& p = *g.pilot;
  // Past the goal line's touch (about 3,316 frames in), which starts the
  // closing timer.
  play::playFlight(p, 3340, false, kept);
  ASSERT_GT(p.frameOf("mv"), 1) << "the formation never crossed the goal line";
  EXPECT_EQ(p.frameOf("men.sosmar"), 1) << "the pilot was hurt";
  // The hull's picture steps on for each frog broken.
  EXPECT_GE(p.frameOf("spaceship.mooo.spaceship2.sak"), 8);
}

}  // namespace

namespace {

// The stages the controller plays are the game's own: each one's blocks,
// edges and bullet speed as its roster places them.
TEST(PlaythroughStages, ReadFromTheRosters) {
  const struct {
    int stage;
    size_t blocks;
    double secondTop;  // the top of the first block after the ground, or 0
    bool secondSolid;
    double ground, rightWall, bulletSpeed;
  } cases[] = {
      {1, 2, 360.9, true, 426.9, 578.0, 17}, {2, 2, 286.1, false, 426.9, 578.0, 0},
      {3, 2, 295.0, false, 426.9, 578.0, 0}, {4, 3, 312.9, false, 426.9, 554.5, 0},
      {5, 2, 301.9, false, 426.9, 578.0, 0}, {6, 1, 0, false, 418.9, 578.0, 0},
      {7, 2, 342.6, false, 426.9, 578.0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    const play::FootStage& st = play::footStage(c.stage);
    ASSERT_EQ(st.supports.size(), c.blocks);
    EXPECT_EQ(st.supports[0].top, c.ground);
    if (c.blocks > 1) {
      EXPECT_EQ(st.supports[1].top, c.secondTop);
      EXPECT_EQ(st.supports[1].solid, c.secondSolid);
    }
    EXPECT_EQ(st.leftWall, -20.5);
    EXPECT_EQ(st.rightWall, c.rightWall);
    EXPECT_EQ(st.bulletSpeed, c.bulletSpeed);
  }
  // Stage 4's right platform has the low walls under it.
  EXPECT_TRUE(play::footStage(4).supports[2].solid);
}

}  // namespace
