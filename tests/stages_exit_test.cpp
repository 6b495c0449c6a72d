// The way out of a stage: the key shown once when the counter runs out, the
// key's touch opening the portal and bringing the second banner, the zone
// that works only while the portal is open and leads to the next frame 31
// frames later; stage 6's rocket, locked until `boro`, and its take-off
// into the flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/look.h"
#include "game/names.h"
#include "game/timeline.h"
#include "tests/support/game.h"

namespace {

using testsupport::Game;

// Puts the hero, still, with the middle of his box on the middle of that box.
void moveOnto(Game& g, const rt::Rect& b) {
  g.hover(0, 0);
  const rt::Rect h = g.box();
  g.hover((b.xmin + b.xmax - h.xmin - h.xmax) / 2, (b.ymin + b.ymax - h.ymin - h.ymax) / 2);
}

// Somewhere on the left of each stage with nothing of the way out in it.
void moveAway(Game& g) { moveOnto(g, rt::Rect::of(280, 300, 150, 170)); }

bool traced(const Game& g, const std::string& line) {
  return std::find(g.trace.begin(), g.trace.end(), line) != g.trace.end();
}

struct Way {
  int frame;
  double keyX, keyY, portalX, portalY;
};
const Way kWays[] = {
    {game::kStage1, 217.6, 231.8, 484.9, 249.2}, {game::kStage2, 161.6, 284.9, 416.4, 377.5},
    {game::kStage3, 26.6, 373.6, 160.7, 360.1},  {game::kStage4, 519.6, 278.1, 69.5, 256.4},
    {game::kStage5, 275.9, 379.1, 471.3, 272.4},
};

// A counter at 0 or below shows the key in that frame or the next, latches
// at 3 and never shows it again; one above 0 shows nothing.
TEST(StageExit, TheCounterShowsTheKeyOnce) {
  for (const Way& w : kWays) {
    for (double left : {1.0, 0.0, -2.0}) {
      Game g;
      g.ready(w.frame);
      // Where the key will show: nothing there to take before the clear.
      if (left > 0)
        moveOnto(g, rt::Rect::of(w.keyX - 3, w.keyX + 3, w.keyY - 3, w.keyY + 3));
      else
        moveAway(g);
      game::var::kEnemiesLeft.set(g.root(), left);
      g.step(2);
      EXPECT_EQ(g.at("exit").currentFrame(), 1) << "frame " << w.frame;
      const int want = left > 0 ? 1 : 2;
      EXPECT_EQ(g.at("al").currentFrame(), want) << "frame " << w.frame << ", counter " << left;
      EXPECT_DOUBLE_EQ(g.num("enemy"), left > 0 ? left : 3) << "frame " << w.frame;
      if (left > 0) continue;
      EXPECT_NEAR(g.at("al").x(), w.keyX, 1e-9);
      EXPECT_NEAR(g.at("al").y(), w.keyY, 1e-9);
      // Bobbing 10 units in the holder, about 6 pixels on the stage.
      double lo = 1e9, hi = -1e9;
      for (int i = 0; i < 70; ++i) {
        g.step();
        const double y = g.boxOf(game::inst::kExitKey).ymin;
        lo = std::min(lo, y);
        hi = std::max(hi, y);
      }
      EXPECT_NEAR(hi - lo, 2 * 10 * 0.619, 0.2) << "frame " << w.frame;
      g.at("al").gotoAndStop(3);
      g.step(2);
      EXPECT_EQ(g.at("al").currentFrame(), 3) << "the key came back on frame " << w.frame;
    }
  }
}

// The key taken: the portal opens, "WELL   DONE  !" slides with its sound,
// the key gives way to sparkles and the banner reaches "Mission Complete",
// whether the start banner had finished (late) or was still on (early).
TEST(StageExit, TheKeyOpensThePortalAndBringsTheBanner) {
  for (const Way& w : kWays) {
    for (int wait : {0, 200}) {
      Game g;
      g.ready(w.frame);
      moveAway(g);
      g.step(wait);
      if (wait)
        EXPECT_EQ(g.at("dr").currentFrame(), 114) << "frame " << w.frame;
      else
        EXPECT_LT(g.at("dr").currentFrame(), 40) << "frame " << w.frame;
      game::var::kEnemiesLeft.set(g.root(), 0);
      g.step(2);
      moveOnto(g, g.boxOf(game::inst::kExitKey));
      g.trace.clear();
      g.step();
      EXPECT_EQ(g.at("al").currentFrame(), 3) << "frame " << w.frame;
      EXPECT_FALSE(g.at(game::inst::kExitKey)) << "frame " << w.frame;
      g.step();
      EXPECT_EQ(g.at("exit").currentFrame(), 2) << "frame " << w.frame;
      EXPECT_EQ(g.at("akhar").currentFrame(), 2) << "frame " << w.frame;
      EXPECT_TRUE(traced(g, "sound start welldone")) << "frame " << w.frame;
      EXPECT_NEAR(g.at("exit").x(), w.portalX, 1e-9);
      EXPECT_NEAR(g.at("exit").y(), w.portalY, 1e-9);
      // The banner's second showing, held to its frame 165.
      g.step(14);
      EXPECT_EQ(g.at("dr").currentFrame(), 130) << "frame " << w.frame << ", waited " << wait;
      EXPECT_TRUE(g.at("dr.line")) << "frame " << w.frame;
      // The slide ends at rest, off the stage.
      g.step(40);
      EXPECT_EQ(g.at("akhar").currentFrame(), 1);
      EXPECT_FALSE(g.at("akhar").isPlaying());
    }
  }
}

// Where the portal will open does nothing before the key nor while it
// opens (frames 2 to 14); from 15 the zone, about 58 x 59 pixels, sends the
// hero out once: held, the portal closing, the fade from frame 71 on and the
// next frame 31 frames after the touch, with the music stopped.
TEST(StageExit, TheZoneLeadsOutOnceAndOnlyWhileOpen) {
  const double alphas[] = {18, 36, 67, 118, 159, 192, 217, 238, 255, 255};
  for (const Way& w : kWays) {
    Game g;
    g.ready(w.frame);
    const rt::Rect spot = rt::Rect::of(w.portalX - 5, w.portalX + 5, w.portalY - 5, w.portalY + 5);
    moveOnto(g, spot);
    g.step(5);
    EXPECT_EQ(g.at("exit").currentFrame(), 1) << "frame " << w.frame;
    EXPECT_DOUBLE_EQ(g.num("poyan"), 0);
    g.at("exit").play();
    for (int f = 2; f <= 14; ++f) {
      moveOnto(g, spot);
      g.step();
      EXPECT_EQ(g.at("exit").currentFrame(), f) << "frame " << w.frame;
    }
    EXPECT_DOUBLE_EQ(g.num("poyan"), 0) << "frame " << w.frame;
    moveAway(g);
    g.step();
    const rt::Rect zone = g.boxOf(game::inst::kPortalZone);
    EXPECT_NEAR(zone.xmax - zone.xmin, 58.9, 0.2);
    EXPECT_NEAR(zone.ymax - zone.ymin, 59.2, 0.2);
    moveOnto(g, spot);
    g.step();
    ASSERT_EQ(g.at("exit").currentFrame(), 50) << "frame " << w.frame;
    EXPECT_DOUBLE_EQ(g.num("poyan"), 1);
    g.trace.clear();
    int stopped = 0, frameAt = 0, fade = 0;
    for (int i = 1; i <= 31; ++i) {
      g.step();
      if (!stopped && traced(g, "sound stopall")) stopped = i;
      if (g.root().currentFrame() != w.frame) {
        frameAt = i;
        break;
      }
      if (i <= 20) {
        EXPECT_EQ(g.at("exit").currentFrame(), 50 + i) << "touched again on frame " << w.frame;
      }
      EXPECT_FALSE(g.num("circle._visible"));
      EXPECT_DOUBLE_EQ(g.num("poyan"), 1);
      if (i >= 22) {
        EXPECT_NEAR(g.num("xfx.cover._alpha"), game::alphaOf255(alphas[fade++]), 1e-6) << "frame " << w.frame;
      }
    }
    EXPECT_EQ(stopped, 22) << "frame " << w.frame;
    EXPECT_EQ(frameAt, 31) << "frame " << w.frame;
    EXPECT_EQ(g.root().currentFrame(), w.frame + 1);
    EXPECT_TRUE(traced(g, "frame " + std::to_string(w.frame + 1)));
  }
}

// The final stage has the key and portal without the watcher or the fade:
// its boss shows the key, and the portal's frame 71 starts its own ending.
TEST(StageExit, TheFinalStagesPortalHoldsTheHeroAndStaysOnItsFrame) {
  Game g;
  g.enter(game::kStage7);
  g.step(200);
  g.release();
  moveAway(g);
  g.step();
  EXPECT_FALSE(g.at("clearWatch"));
  EXPECT_FALSE(g.at("xfx"));
  EXPECT_NEAR(g.at("al").x(), 36.0, 1e-9);
  EXPECT_NEAR(g.at("exit").x(), 467.4, 1e-9);
  g.at("al").gotoAndStop(2);
  g.step();
  moveOnto(g, g.boxOf(game::inst::kExitKey));
  g.trace.clear();
  g.step(2);
  EXPECT_EQ(g.at("al").currentFrame(), 3);
  EXPECT_TRUE(traced(g, "sound start welldone"));
  g.step(13);
  ASSERT_EQ(g.at("exit").currentFrame(), 15);
  moveOnto(g, g.boxOf(game::inst::kPortalZone));
  g.step();
  EXPECT_EQ(g.at("exit").currentFrame(), 50);
  EXPECT_DOUBLE_EQ(g.num("poyan"), 1);
  g.step(60);
  EXPECT_EQ(g.at("exit").currentFrame(), 86);
  EXPECT_EQ(g.root().currentFrame(), game::kStage7);
}

// Stage 6: the rocket is locked until the counter runs out; then its first
// touch starts the take-off, whose body bobs 15 units, and 146 frames later
// the flight.
TEST(StageExit, TheRocketWaitsForBoroAndLaunchesIntoTheFlight) {
  Game g;
  g.ready(game::kStage6);
  const rt::Rect rocket = g.boxOf(game::inst::kRocket);
  moveOnto(g, rocket);
  g.step(5);
  EXPECT_EQ(g.at("moshak").currentFrame(), 1);
  EXPECT_EQ(g.at("mc").currentFrame(), 1);
  EXPECT_DOUBLE_EQ(g.num("poyan"), 0);
  moveAway(g);
  game::var::kEnemiesLeft.set(g.root(), 0);
  g.step(2);
  EXPECT_DOUBLE_EQ(g.num("boro"), 1);
  EXPECT_DOUBLE_EQ(g.num("enemy"), 3);
  EXPECT_GE(g.at("salam").currentFrame(), 2);
  moveOnto(g, rocket);
  g.step();
  EXPECT_EQ(g.at("moshak").currentFrame(), 2);
  EXPECT_DOUBLE_EQ(g.num("poyan"), 1);
  const int touched = int(g.p->framesDone());
  g.step();
  EXPECT_EQ(g.at("mc").currentFrame(), 2);
  EXPECT_FALSE(g.at("moshak").hitTest(g.hero())) << "the rocket left its stand";
  double lo = 1e9, hi = -1e9;
  for (int i = 0; i < 70; ++i) {
    g.step();
    const double y = g.at("mc.ship.body").y();
    lo = std::min(lo, y);
    hi = std::max(hi, y);
  }
  EXPECT_NEAR(hi - lo, 30, 0.1);
  g.step(136 - 71);
  EXPECT_EQ(g.at("mc").currentFrame(), 137);
  EXPECT_EQ(g.root().currentFrame(), game::kStage6);
  g.step(10);
  EXPECT_EQ(g.root().currentFrame(), game::kFlight);
  EXPECT_EQ(int(g.p->framesDone()), touched + 146);
}

}  // namespace
