// The stage root ticks against stand-in clips of the hero, the death cloud,
// the life bar and the ship: which trigger fires on which stage, and what
// each one does to the clips it names.
#include <gtest/gtest.h>

#include <vector>

#include "game/flow.h"
#include "game/names.h"
#include "game/timeline.h"
#include "tests/support/game.h"

namespace {

constexpr auto kStages = game::kFootStages;

// The flow alone, plus stand-ins for what the hero, hurt and flight code
// put on the stage frames.
void flowWithStandIns(rt::Library& lib) {
  rt::Symbol& r = game::root(lib);
  r.label(3, "menu").label(18, "sar");
  game::buildFlow(lib);

  // The hero and the hurt clip share this box, 20 wide and 40 high about the origin, so overlap
  // checks have real bounds to work on.
  lib.drawing("t.box", "", rt::Rect::of(-10, 10, -20, 20));
  rt::Symbol& hero = lib.clip("t.hero", 5);
  hero.label(5, "dead");
  // The box ends at frame 4, which leaves the "dead" pose on frame 5 empty.
  hero.place({.depth = 1, .symbol = "t.box", .last = 4});
  hero.stopEveryFrame();
  // The cloud and t.hara stop themselves on frame 1, so isPlaying() turning true in a test means
  // something in the tick started them.
  lib.clip("t.badal", 88).script(1, [](rt::Ref s) { s.stop(); });
  lib.clip("t.hara", 84).script(1, [](rt::Ref s) { s.stop(); });
  lib.clip("t.akh", 2).stopEveryFrame();
  rt::Symbol& bar = lib.clip("t.sosmar", 4);
  bar.stopEveryFrame();
  // The bar's last frame raises margdead by its own script, so sending the bar there is enough to
  // set the flag.
  bar.script(4, [](rt::Ref s) { s.root().set("margdead", 1); });
  lib.clip("t.men", 1).place({.depth = 1, .name = "sosmar", .symbol = "t.sosmar"});
  lib.clip("t.hurt", 1).place({.depth = 1, .symbol = "t.box"});
  lib.clip("t.mooo", 2).stopEveryFrame();
  // The body sits at (20, 10) inside the ship, an offset the cloud's expected position has to
  // include.
  lib.clip("t.ship", 1).place({.depth = 1, .name = "mooo", .symbol = "t.mooo", .tf = {.x = 20, .y = 10}});

  for (int f : kStages) {
    r.place({.depth = 700, .name = "circle", .symbol = "t.hero", .first = f, .last = f, .tf = {.x = 200, .y = 300}});
    r.place({.depth = 701, .name = "akh", .symbol = "t.akh", .first = f, .last = f, .tf = {.x = -50, .y = -50}});
    r.place({.depth = 702, .name = "hara", .symbol = "t.hara", .first = f, .last = f});
    // The hurt clip stands exactly on the hero, so the two overlap until a test moves one of them.
    r.place({.depth = 703, .name = "vayvay", .symbol = "t.hurt", .first = f, .last = f, .tf = {.x = 200, .y = 300}});
  }
  for (int f : {4, 6, 8, 10, 12, 14, 15, 17}) {
    r.place({.depth = 704, .name = "badal", .symbol = "t.badal", .first = f, .last = f});
    r.place({.depth = 705, .name = "men", .symbol = "t.men", .first = f, .last = f, .tf = {.x = 2.5, .y = 3}});
  }
  r.place({.depth = 706, .name = "spaceship", .symbol = "t.ship", .first = 15, .last = 15, .tf = {.x = 100, .y = 200}});
}

struct Game : testsupport::Game {
  Game() : testsupport::Game(flowWithStandIns, {}) {}
  rt::Ref get(const char* path) const { return at(path); }
};

TEST(FlowTick, OutOfAmmunitionEndsTheGameOnlyWhereArmed) {
  struct Case {
    int frame;
    double moot;
    bool ends;
  };
  // From stage 2 on, the same empty gun is harmless with moot 0 and fatal with moot 1.
  const Case cases[] = {
      {4, 0, true},   {14, 0, true},  // stage 1 and stage 6 on foot: at once
      {6, 0, false},  {6, 1, true},  {8, 0, false},  {8, 1, true},
      {10, 0, false}, {12, 1, true}, {17, 0, false}, {17, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("frame " + std::to_string(c.frame) + " moot " + std::to_string(int(c.moot)));
    Game g;
    g.root().gotoAndStop(c.frame);
    g.root().set("shoot", 0);
    g.root().set("moot", c.moot);
    g.p->step();
    EXPECT_EQ(g.get("hara").isPlaying(), c.ends);
    // Frame 4 is the bar's last, and its script sets the margdead checked next.
    EXPECT_EQ(g.num("men.sosmar._currentframe"), c.ends ? 4 : 1);
    EXPECT_EQ(g.num("margdead"), c.ends ? 1 : 0);
    // Ammunition left never ends anything.
    Game full;
    full.root().gotoAndStop(c.frame);
    full.root().set("moot", 1);
    full.p->step();
    EXPECT_FALSE(full.get("hara").isPlaying());
  }
}

TEST(FlowTick, DeathTriggerReplacesTheHeroEveryFrameWhileArmed) {
  Game g;
  g.root().gotoAndStop(6);
  // poyan and akh start away from their expected values, so the checks after the step can't pass
  // by default.
  g.root().set("poyan", 0);
  g.get("akh").gotoAndStop(2);
  g.root().set("margdead", 1);
  g.p->step();
  EXPECT_EQ(g.num("circle._currentframe"), 5);  // "dead"
  // The cloud goes 40 left of and 33 above the hero: 200 - 40 = 160 and 300 - 33 = 267.
  EXPECT_EQ(g.num("badal._x"), 160);
  EXPECT_EQ(g.num("badal._y"), 267);
  EXPECT_TRUE(g.get("badal").isPlaying());
  EXPECT_EQ(g.num("poyan"), 1);
  EXPECT_EQ(g.num("akh._currentframe"), 1);
  // It keeps following the hero while both flags stay up...
  g.get("circle").setX(300);
  g.p->step();
  EXPECT_EQ(g.num("badal._x"), 260);
  // ... and stops once the cloud disarms it.
  g.root().set("gog", 0);
  g.get("circle").setX(100);
  g.p->step();
  EXPECT_EQ(g.num("badal._x"), 260);
}

TEST(FlowTick, StageFiveHidesTheHeroWhileTheHurtOverlapsHim) {
  // Frame 10 is the control: its tick must leave the hero's alpha alone, overlap or not.
  for (int frame : {12, 10}) {
    SCOPED_TRACE(frame);
    Game g;
    g.root().gotoAndStop(frame);
    g.p->step();
    EXPECT_EQ(g.num("circle._alpha"), frame == 12 ? 0 : 100);
    g.get("vayvay").setX(400);
    // Half alpha tells a restore from no change: stage 5 brings it back to 100, frame 10 keeps 50.
    g.get("circle").setAlpha(50);
    g.p->step();
    EXPECT_EQ(g.num("circle._alpha"), frame == 12 ? 100 : 50);
  }
}

TEST(FlowTick, ShipDeathLeavesTheCloudFollowingTheWreck) {
  Game g;
  g.root().gotoAndStop(14);
  g.root().gotoAndStop(15);
  g.get("spaceship").set("speed", 4);
  g.root().set("margdead", 1);
  g.root().set("gog", 1);
  g.root().set("poyan", 0);
  g.p->step();
  EXPECT_EQ(g.num("sosana"), 1);
  EXPECT_EQ(g.num("spaceship.mooo._currentframe"), 2);
  // Death nudges the ship half a pixel, from 100 to 100.5, and only once: the second step below
  // finds it still there.
  EXPECT_EQ(g.num("spaceship._x"), 100.5);
  EXPECT_EQ(g.num("spaceship.speed"), 0);
  EXPECT_EQ(g.num("poyan"), 1);
  // Ship plus body offset, less the cloud's own offset: 80.5 across and 177 down.
  EXPECT_EQ(g.num("badal._x"), 100.5 + 20 - 40);
  EXPECT_EQ(g.num("badal._y"), 200 + 10 - 33);
  EXPECT_TRUE(g.get("badal").isPlaying());
  // Disarmed, the cloud still follows the body's bob.
  g.root().set("gog", 0);
  // Lowering the body from 10 to 25 must carry the cloud from 177 to 192.
  g.get("spaceship.mooo").setY(25);
  g.p->step();
  EXPECT_EQ(g.num("badal._y"), 200 + 25 - 33);
  EXPECT_EQ(g.num("spaceship._x"), 100.5);
}

TEST(FlowTick, EveryTickButTheFlightsHidesThePointer) {
  Game g;
  g.root().gotoAndStop(15);
  g.p->step();
  EXPECT_FALSE(g.p->mouseHidden());
  g.root().gotoAndStop(16);
  g.p->step();
  EXPECT_TRUE(g.p->mouseHidden());
}

TEST(FlowTick, CursorFollowsThePointer) {
  Game g;
  g.root().gotoAndStop(18);
  g.p->mouseMove(123, 45);
  g.p->step();
  EXPECT_EQ(g.num("cors._x"), 123);
  EXPECT_EQ(g.num("cors._y"), 45);
}

TEST(FlowTick, FadeCoverClearsAtItsScreensPace) {
  struct Case {
    int frame;
    int framesToClear;
  };
  // From an alpha of 100, clearing in 50 frames means 2 a frame, 25 means 4 and 200 means 0.5.
  for (const Case& c : {Case{3, 50}, Case{5, 25}, Case{18, 25}, Case{19, 200}}) {
    SCOPED_TRACE(c.frame);
    Game g;
    g.root().gotoAndStop(c.frame);
    for (int i = 0; i < c.framesToClear; ++i) g.p->step();
    EXPECT_NEAR(g.num("fadeCover._alpha"), 0, 1e-9);
    // The fade takes one step past zero and stops; at 4 a frame, five unchecked steps would reach
    // -20, well below the bound of -4.
    for (int i = 0; i < 5; ++i) g.p->step();
    EXPECT_LT(g.num("fadeCover._alpha"), 0);
    EXPECT_GE(g.num("fadeCover._alpha"), -4);
  }
}

TEST(FlowTick, OneSmokeTimerHoweverOftenTheFlightIsEntered) {
  Game g;
  for (int visit = 0; visit < 3; ++visit) {
    g.root().gotoAndStop(14);
    g.root().gotoAndStop(15);
  }
  // Count the timer's calls into the main timeline's `create`.
  auto calls = std::make_shared<int>(0);
  game::defineFunction(g.root(), game::var::kMakeSmoke, [calls](rt::Ref) { ++*calls; });
  for (int i = 0; i < 12; ++i) g.p->step();  // 400 ms of game time
  EXPECT_EQ(*calls, 5);
}

// A shake moves the whole stage frame by frame after `offf.play()`: twice
// out by 3 and back past the start, then once more, and home, on the
// intro and every stage frame.
TEST(FlowTick, AShakeStepsTheStageByItsPattern) {
  const double pattern[] = {3, 6, -3, -6, -6, -3, 0, -3, -3, 0};
  std::vector<int> frames = {game::kIntro};
  frames.insert(frames.end(), game::kStageFrames.begin(), game::kStageFrames.end());
  for (int frame : frames) {
    SCOPED_TRACE(frame);
    Game g;
    g.enter(frame);
    g.step();
    g.at(game::inst::kShake).play();
    for (double at : pattern) {
      g.step();
      EXPECT_EQ(g.root().x(), at);
      EXPECT_EQ(g.root().y(), at);
    }
  }
}

}  // namespace
