// The flight's hero aboard, the ram, the hull's tally, the frog formation
// and the wreck: what hurts the pilot and what does not, the ram breaking
// frogs, the formation's motion, the cloud following a wrecked ship, and the
// smoke over a long flight and a second visit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/game.h"
#include "game/timeline.h"
#include "tests/support/game.h"

namespace {

using testsupport::Game;

constexpr const char* kPilot = "spaceship.mooo.circle";
constexpr const char* kRam = "spaceship.mooo.qeldaron";
constexpr const char* kTally = "spaceship.mooo.spaceship2.sak";

double midX(const rt::Rect& r) { return (r.xmin + r.xmax) / 2; }
double midY(const rt::Rect& r) { return (r.ymin + r.ymax) / 2; }

// Enters the flight from stage 6's first part (which arms the death), with
// the smoke off so only the test's own steps change anything.
void fly(Game& g) {
  g.enter(game::kStage6);
  g.enter(game::kFlight);
  game::var::kSmokeOn.set(g.root(), false);
  g.step();
}

void release(Game& g) {
  game::var::kFormationSpeed.set(g.root(), 5);
  g.at(game::inst::kFormation).gotoAndStop(2);
}

// Moves the clip at `path` by the stage distance from its box's centre to
// (x, y); its parents are unscaled, so a stage distance is a local one.
// A bobbing clip is moved about its authored height `sy` too.
void centreOn(Game& g, const std::string& path, double x, double y) {
  rt::Ref c = g.at(path);
  const rt::Rect b = g.boxOf(path);
  c.setX(c.x() + x - midX(b));
  if (c.has("sy")) c.set("sy", c.num("sy") + y - midY(b));
  c.setY(c.y() + y - midY(b));
}

bool hurtStarted(Game& g) { return g.at(game::inst::kHurt).isPlaying(); }

TEST(FlightPilot, WhatTouchesHimHurtsHimAndWhatIsBrokenDoesNot) {
  struct Case {
    const char* hazard;  // what is brought onto him
    bool broken;         // sent to its empty frame first
    bool hurts;
  };
  const Case cases[] = {
      {"mins.min2.m1", false, true}, {"mins.min2.m13", false, true}, {"mm.s2", false, true},
      {"mm.s12", false, true},       {"mm.s5", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hazard);
    Game g;
    fly(g);
    release(g);
    g.step();
    if (c.broken) g.at(c.hazard).gotoAndStop(2);
    const rt::Rect pilot = g.boxOf(kPilot);
    centreOn(g, c.hazard, midX(pilot), midY(pilot));
    ASSERT_FALSE(hurtStarted(g));
    g.step();
    EXPECT_EQ(hurtStarted(g), c.hurts);
    g.step(2);
    EXPECT_EQ(g.num("men.sosmar._currentframe"), c.hurts ? 2 : 1);
  }
}

// The pilot has no armor to wear: the flag of stage 3's shield changes nothing.
TEST(FlightPilot, ArmorDoesNotShieldHim) {
  Game g;
  fly(g);
  game::var::kArmor.set(g.root(), true);
  const rt::Rect pilot = g.boxOf(kPilot);
  centreOn(g, "mins.min2.m2", midX(pilot), midY(pilot));
  g.step();
  EXPECT_TRUE(hurtStarted(g));
}

TEST(FlightPilot, AMineOnTheHullAloneShakesTheStageWithoutAHurt) {
  Game g;
  fly(g);
  const rt::Rect hull = g.boxOf("spaceship.mooo.spaceship2.zarbe"), pilot = g.boxOf(kPilot);
  // Under the cockpit: the mine's top stays below the pilot's feet.
  const rt::Rect mine = g.boxOf("mins.min2.m1");
  const double half = (mine.ymax - mine.ymin) / 2, y = pilot.ymax + 4 + half;
  ASSERT_LT(y - half, hull.ymax - 10);
  centreOn(g, "mins.min2.m1", midX(hull), y);
  g.step();
  EXPECT_EQ(g.num("mins.min2.m1._currentframe"), 2);
  EXPECT_TRUE(g.at(game::inst::kShake).isPlaying());
  EXPECT_FALSE(hurtStarted(g));
  g.step(3);
  EXPECT_EQ(g.num("men.sosmar._currentframe"), 1);
}

TEST(FlightPilot, InvisibleExactlyWhileTheHurtOverlayShows) {
  Game g;
  fly(g);
  g.at(game::inst::kHurt).play();
  // Overlay on frames 2 to 4, off 5 to 8, on again from 9.
  const struct {
    int frame;
    double alpha;
  } expected[] = {{2, 0}, {3, 0}, {4, 0}, {5, 100}, {8, 100}, {9, 0}};
  for (auto e : expected) {
    while (g.at(game::inst::kHurt).currentFrame() < e.frame) g.step();
    EXPECT_EQ(g.num(std::string(kPilot) + "._alpha"), e.alpha) << "frame " << e.frame;
  }
}

TEST(FlightRam, OutOfTheNoseOnPlayThenLoopingItsFramesSixteenToTwentyFive) {
  Game g;
  fly(g);
  EXPECT_EQ(g.num(std::string(kRam) + "._x"), 129.2);
  EXPECT_EQ(g.num(std::string(kRam) + "._y"), 59.7);
  EXPECT_EQ(g.at(kRam).currentFrame(), 1);
  EXPECT_TRUE(g.boxOf(kRam).empty);
  g.step(5);
  EXPECT_EQ(g.at(kRam).currentFrame(), 1);
  g.at(kRam).play();
  const std::string glow = std::string(kRam) + ".ram";
  for (int n = 1; n <= 60; ++n) {
    g.step();
    ASSERT_EQ(g.at(kRam).currentFrame(), 2) << "step " << n;
    // Its last frame sends it back to 16 as it is entered.
    const int want = n <= 24 ? n : 16 + (n - 25) % 9;
    ASSERT_EQ(g.at(glow).currentFrame(), want) << "step " << n;
  }
  // About 80 pixels of ram ahead of the nose.
  const rt::Rect ram = g.boxOf(kRam);
  EXPECT_NEAR(ram.xmax - ram.xmin, 80, 5);
  EXPECT_NEAR(ram.xmin, g.num("spaceship._x") + 129.2, 1e-6);
}

TEST(FlightFormation, EmptyUntilReleasedThenScrollingBobbingAndTurning) {
  Game g;
  fly(g);
  g.step(10);
  EXPECT_FALSE(g.at("mm.s2"));
  EXPECT_TRUE(g.boxOf(game::inst::kFormation).empty);
  // Shown but not yet moved: the speed is still the entry's 0.
  g.at(game::inst::kFormation).gotoAndStop(2);
  g.step(3);
  EXPECT_EQ(g.num("mm._x"), 1205);
  const struct {
    const char* frog;
    double bob, turn;
  } frogs[] = {{"s2", 30, 0}, {"s3", 80, 0}, {"s7", 80, 0}, {"s10", 80, 0}, {"s4", 0, 3}, {"s12", 0, 3}};
  double y0[6];
  for (int i = 0; i < 6; ++i) y0[i] = g.num(std::string("mm.") + frogs[i].frog + ".sy");
  const double ang0 = g.num("mm.s2.ang"), turn0 = g.num("mm.s4._rotation");
  game::var::kFormationSpeed.set(g.root(), 5);
  for (int n = 1; n <= 40; ++n) {
    g.step();
    ASSERT_NEAR(g.num("mm._x"), 1205 - 5 * n, 1e-9);
    for (int i = 0; i < 6; ++i) {
      const std::string p = std::string("mm.") + frogs[i].frog;
      if (frogs[i].bob != 0)
        ASSERT_NEAR(g.num(p + "._y"), y0[i] + frogs[i].bob * std::cos(ang0 + 0.092 * n), 1e-9) << p;
      else
        ASSERT_NEAR(g.num(p + "._rotation"), std::remainder(turn0 + 3 * n, 360), 1e-9) << p;
    }
  }
  // The leading strip: 95 by 640 pixels at the formation's left end.
  const rt::Rect mm = g.boxOf(game::inst::kFormation);
  EXPECT_NEAR(mm.xmin, 1205 - 200, 1e-9);
  EXPECT_NEAR(mm.ymax - mm.ymin, 640, 1e-9);
  EXPECT_GT(mm.xmax - mm.xmin, 2100);
}

// Frogs brought onto the ram one after another: each shakes the stage,
// flashes the glare, bursts and lights one more lamp of the hull's tally;
// its harmful part is gone with it.
TEST(FlightFormation, TheRamBreaksFrogsAndTheHullCountsThem) {
  Game g;
  fly(g);
  g.at("mins.min2").setY(2000);  // the mines out of the way
  release(g);
  g.at(kRam).play();
  g.step(15);
  EXPECT_EQ(g.at(kTally).currentFrame(), 1);
  int broken = 0;
  for (const char* frog : {"s2", "s4", "s7", "s12"}) {
    SCOPED_TRACE(frog);
    const std::string part = std::string("mm.") + frog + ".sx";
    const rt::Rect ram = g.boxOf(kRam), sx = g.boxOf(part);
    g.at(game::inst::kFormation).setX(g.num("mm._x") + midX(ram) - midX(sx));
    g.at(game::inst::kShip).setY(g.num("spaceship._y") + midY(sx) - midY(ram));
    ASSERT_FALSE(g.at(game::inst::kShake).isPlaying());
    g.step();
    ++broken;
    EXPECT_EQ(g.num(std::string("mm.") + frog + "._currentframe"), 2);
    EXPECT_FALSE(g.at(part));
    EXPECT_TRUE(g.at(game::inst::kShake).isPlaying());
    EXPECT_TRUE(g.at(game::inst::kGlare).isPlaying());
    EXPECT_FALSE(hurtStarted(g));
    // Played, the tally shows its next picture from the next frame on.
    EXPECT_EQ(g.at(kTally).currentFrame(), broken);
    g.step();
    EXPECT_EQ(g.at(kTally).currentFrame(), 1 + broken);
    g.step(12);  // the shake and the glare are over
    EXPECT_EQ(g.at(kTally).currentFrame(), 1 + broken);
  }
}

// Released as the course does it, by a frame script 2,555 frames after the
// flight is entered (a stand-in for the laser battery's last frames): the
// leading strip reaches the goal line 761 frames later, at 3,316, and the
// interlude is entered 119 frames after that.
TEST(FlightFormation, ReleasedByTheCourseTheFlightEndsOnTime) {
  constexpr int kRelease = 2555;
  Game g([](rt::Library& lib) {
    rt::Symbol& course = lib.clip("test.course", kRelease + 1);
    course.script(kRelease + 1, [](rt::Ref self) {
      self.stop();
      rt::Ref root = self.root();
      game::var::kFormationSpeed.set(root, 5);
      game::findPart(root, game::inst::kFormation).gotoAndStop(2);
      game::findPart(root, game::inst::kFrontWeapon).play();
    });
    game::root(lib).place(
        {.depth = 1, .name = "course", .symbol = "test.course", .first = game::kFlight, .last = game::kFlight});
  });
  g.enter(game::kFlight);
  g.at(game::inst::kShip).setY(2000);  // out of every hazard's way
  g.step(kRelease - 1);
  EXPECT_EQ(g.at(game::inst::kFormation).currentFrame(), 1);
  g.step();
  EXPECT_EQ(g.at(game::inst::kFormation).currentFrame(), 2);
  g.step(3316 - kRelease - 1);
  EXPECT_EQ(g.at(game::inst::kGoalLine).currentFrame(), 1);
  g.step();
  EXPECT_EQ(g.at(game::inst::kGoalLine).currentFrame(), 2);
  g.step(3435 - 3316 - 1);
  EXPECT_EQ(g.root().currentFrame(), game::kFlight);
  g.step();
  EXPECT_EQ(g.root().currentFrame(), game::kInterlude6);
}

TEST(FlightWreck, TheCloudFollowsTheEmptyShipAsItBobsAndDrifts) {
  Game g;
  fly(g);
  game::var::kDead.set(g.root(), true);
  game::var::kDeathArmed.set(g.root(), true);
  for (int n = 1; n <= 30; ++n) {
    g.step();
    rt::Ref body = g.at(game::inst::kShipBody);
    double x, y;
    (g.root().raw()->globalMatrix().inverse() * body.raw()->globalMatrix()).apply(0, 0, x, y);
    ASSERT_NEAR(g.num("badal._x"), x - 40, 1e-9) << n;
    ASSERT_NEAR(g.num("badal._y"), y - 33, 1e-9) << n;
    ASSERT_NEAR(g.num("spaceship._x"), 29.2 + 0.5 * n, 1e-9) << n;
  }
  // Gog dropped: no more drift, but the cloud stays on the ship.
  game::var::kDeathArmed.set(g.root(), false);
  const double x = g.num("spaceship._x");
  g.step(5);
  EXPECT_EQ(g.num("spaceship._x"), x);
  EXPECT_EQ(g.num(game::var::kWreckFollows.name), 1);
}

int livePuffs(Game& g) {
  int live = 0;
  for (int i = 1; i <= int(g.num(game::var::kPuffSerial.name)); ++i)
    if (g.at("s" + std::to_string(i))) ++live;
  return live;
}

// One timer for the whole run: a long flight stays at a dozen puffs or so,
// the interlude makes none, and the second flight smokes at the first's rate.
TEST(FlightSmoke, BoundedOverALongFlightAndTheSameRateOnASecondVisit) {
  Game g;
  int most = 0;
  double made[2];
  for (int visit = 0; visit < 2; ++visit) {
    g.enter(game::kFlight);
    const double before = g.num(game::var::kPuffSerial.name);
    for (int n = 0; n < 900; ++n) {
      g.step();
      most = std::max(most, livePuffs(g));
    }
    made[visit] = g.num(game::var::kPuffSerial.name) - (std::isnan(before) ? 0 : before);
    g.enter(game::kInterlude6);
    const double left = g.num(game::var::kPuffSerial.name);
    g.step(60);
    EXPECT_EQ(g.num(game::var::kPuffSerial.name), left);
    EXPECT_EQ(livePuffs(g), 0);
  }
  EXPECT_NEAR(made[0], 900 * 1000.0 / 30 / 80, 1.5);
  EXPECT_NEAR(made[1], made[0], 1);
  EXPECT_LE(most, 15);
}

}  // namespace
