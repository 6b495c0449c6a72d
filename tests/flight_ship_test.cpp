// The flight: the ship's steering and speeds, its bobbing body, the edges
// that keep it on the stage, the background strips' wrap and the smoke.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/flow.h"
#include "game/timeline.h"
#include "runtime/keycodes.h"
#include "stages/flight.h"
#include "tests/support/game.h"

namespace {

using testsupport::Game;
namespace key = rt::key;

constexpr double kShipX = 29.2, kShipY = 258.6;

// Enters the flight with the smoke timer's calls out of the way, so only
// the steps a test takes move anything.
void fly(Game& g) {
  g.enter(game::kFlight);
  game::var::kSmokeOn.set(g.root(), false);
}

TEST(FlightShip, StandsWhereTheFlightPutsIt) {
  Game g;
  fly(g);
  EXPECT_DOUBLE_EQ(g.num("spaceship._x"), kShipX);
  EXPECT_DOUBLE_EQ(g.num("spaceship._y"), kShipY);
  EXPECT_EQ(g.num("spaceship.speed"), 4);
  EXPECT_DOUBLE_EQ(g.num("spaceship.mooo._y"), -73);
}

TEST(FlightShip, OneDirectionAFrameTheFirstHeldKeyWinning) {
  struct Case {
    std::vector<int> keys;
    double dx, dy;
  };
  const Case cases[] = {
      {{key::kRight}, 4, 0},
      {{key::kLeft}, -4, 0},
      {{key::kUp}, 0, -4},
      {{key::kDown}, 0, 4},
      {{key::kRight, key::kUp}, 4, 0},
      {{key::kRight, key::kLeft}, 4, 0},
      {{key::kLeft, key::kDown}, -4, 0},
      {{key::kUp, key::kDown}, 0, -4},
      {{key::kLeft, key::kUp, key::kDown}, -4, 0},
      {{}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    Game g;
    fly(g);
    for (int k : c.keys) g.p->keyDown(k);
    g.step();
    EXPECT_NEAR(g.num("spaceship._x"), kShipX + c.dx, 1e-9);
    EXPECT_NEAR(g.num("spaceship._y"), kShipY + c.dy, 1e-9);
  }
}

TEST(FlightShip, StepsByItsOwnSpeedEightAfterThePickUp) {
  for (double speed : {4.0, 8.0}) {
    SCOPED_TRACE(speed);
    Game g;
    fly(g);
    g.at("spaceship").set("speed", speed);
    g.p->keyDown(key::kDown);
    g.step(5);
    EXPECT_NEAR(g.num("spaceship._y"), kShipY + 5 * speed, 1e-9);
  }
}

TEST(FlightShip, BodyBobsFifteenAboutItsPlace) {
  Game g;
  fly(g);
  for (int n = 1; n <= 80; ++n) {
    g.step();
    ASSERT_NEAR(g.num("spaceship.mooo._y"), -73 + 15 * std::cos(0.092 * n), 1e-9) << "frame " << n;
  }
  EXPECT_EQ(g.num("spaceship.mooo._currentframe"), 1);
  g.at("spaceship.mooo").gotoAndStop(2);
  g.step(3);
  EXPECT_EQ(g.num("spaceship.mooo._currentframe"), 2);
}

// Held against an edge at either speed, the ship comes back in by the
// edge's ten pixels each frame it touches and never gets past it.
TEST(FlightShip, EdgesPushTheShipBackOnTheStage) {
  struct Case {
    int key;
    const char* axis;
    double limit;  // how far the ship's box may get beyond the edge's inner side
  };
  const Case cases[] = {
      {key::kLeft, "x", -48},
      {key::kRight, "x", 554},
      {key::kUp, "y", 28},
      {key::kDown, "y", 448},
  };
  for (double speed : {4.0, 8.0})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.key) + " at " + std::to_string(speed));
      Game g;
      fly(g);
      g.at("spaceship").set("speed", speed);
      g.p->keyDown(c.key);
      bool pushed = false;
      for (int i = 0; i < 200; ++i) {
        const double before = g.num(std::string("spaceship._") + c.axis);
        g.step();
        const double after = g.num(std::string("spaceship._") + c.axis);
        const double expectedStep = (c.key == key::kLeft || c.key == key::kUp) ? -speed : speed;
        if (std::abs(after - before - expectedStep) > 1e-9) {
          pushed = true;
          EXPECT_NEAR(after - before, expectedStep + (expectedStep < 0 ? 10 : -10), 1e-9);
        }
        const rt::Rect b = g.boxOf("spaceship");
        if (c.key == key::kLeft) {
          ASSERT_GT(b.xmin, c.limit - 12 - speed);
        }
        if (c.key == key::kRight) {
          ASSERT_LT(b.xmax, c.limit + 12 + speed);
        }
        if (c.key == key::kUp) {
          ASSERT_GT(b.ymin, c.limit - 12 - speed - 15);
        }
        if (c.key == key::kDown) {
          ASSERT_LT(b.ymax, c.limit + 12 + speed + 15);
        }
      }
      EXPECT_TRUE(pushed);
    }
}

TEST(FlightStrips, WrapRuleKeepsEachStripOverTheStage) {
  struct Case {
    stages::Strip strip;
    double from, to;
  };
  // D = (width - 300) / 2: 271.1 for the far strip, 666.4 for the near one.
  const Case cases[] = {
      {stages::kFarStrip, 0, -13},
      {stages::kFarStrip, -258.1, -271.1},                    // exactly at -D: no wrap yet
      {stages::kFarStrip, -260, -273 + 842.2},                // past -D: one width back
      {stages::kNearStrip, -640.4, -666.4},                   // exactly at -D
      {stages::kNearStrip, -650, -676 + 1632.8},              // past it
      {stages::kFarStrip, 842.2 - 250, 842.2 - 263 - 842.2},  // too far right: one width left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_NEAR(stages::stripStep(c.strip, c.from), c.to, 1e-9);
  }
}

TEST(FlightStrips, LeadersScrollAndTheirCopiesFollowOnTheirLeft) {
  struct Case {
    const char *leader, *copy;
    stages::Strip strip;
    double y;
  };
  const Case cases[] = {{"farStrip", "image3", stages::kFarStrip, 131.6},
                        {"nearStrip", "image2", stages::kNearStrip, 167.9}};
  Game g;
  fly(g);
  double x[2] = {0, 0};
  for (int n = 1; n <= 150; ++n) {
    g.step();
    for (int i = 0; i < 2; ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(std::string(c.leader) + " frame " + std::to_string(n));
      x[i] = stages::stripStep(c.strip, x[i]);
      ASSERT_NEAR(g.num(std::string(c.leader) + "._x"), x[i], 1e-6);
      ASSERT_NEAR(g.num(std::string(c.copy) + "._x"), x[i] - c.strip.width, 1e-6);
      ASSERT_NEAR(g.num(std::string(c.copy) + "._y"), c.y, 1e-9);
      // Together they cover the whole stage width.
      const rt::Rect a = g.boxOf(c.leader), b = g.boxOf(c.copy);
      ASSERT_LE(std::min(a.xmin, b.xmin), 0);
      ASSERT_GE(std::max(a.xmax, b.xmax), 550);
    }
  }
}

// The smoke: one puff per call, named in turn, at the ship, grey and scaled.
TEST(FlightSmoke, EachCallAttachesAGreyPuffAtTheShip) {
  Game g;
  fly(g);
  game::var::kSmokeOn.set(g.root(), true);
  game::var::kPuffSerial.set(g.root(), 6);
  g.at("spaceship").setX(100);
  g.at("spaceship").setY(200);
  ASSERT_TRUE(game::callFunction(g.root(), game::var::kMakeSmoke));
  rt::Ref puff = g.at("s7");
  ASSERT_TRUE(puff);
  EXPECT_EQ(g.num("i"), 7);
  EXPECT_EQ(puff.x(), 100);
  EXPECT_EQ(puff.y(), 200);
  EXPECT_EQ(puff.raw()->tint, 11184810);
  const double scale = puff.num("_xscale");
  EXPECT_GE(scale, 90);
  EXPECT_LT(scale, 110);
  EXPECT_EQ(puff.num("_yscale"), scale);
  // Drawn over every clip the frame places, the stage's mask included.
  for (const auto& [k, child] : g.root().raw()->children)
    if (child.get() != puff.raw() && child->placement >= 0) {
      EXPECT_GT(puff.raw()->key, k) << child->name;
    }
  // Off, it makes nothing.
  game::var::kSmokeOn.set(g.root(), false);
  game::callFunction(g.root(), game::var::kMakeSmoke);
  EXPECT_FALSE(g.at("s8"));
  EXPECT_EQ(g.num("i"), 7);
}

TEST(FlightSmoke, APuffDriftsLeftGrowsFadesAndRemovesItself) {
  Game g;
  fly(g);
  game::var::kSmokeOn.set(g.root(), true);
  game::callFunction(g.root(), game::var::kMakeSmoke);
  rt::Ref puff = g.at("s1");
  ASSERT_TRUE(puff);
  const double x0 = puff.x(), y0 = puff.y(), s0 = puff.num("_xscale");
  g.step();
  EXPECT_DOUBLE_EQ(puff.num("_alpha"), 98.5);
  EXPECT_DOUBLE_EQ(puff.num("_xscale"), s0 - 1);
  EXPECT_EQ(puff.x(), x0);
  double x = x0, y = y0, s = s0 - 1;
  int frames = 1;
  while (puff && frames < 100) {
    g.step();
    ++frames;
    if (!puff) break;
    EXPECT_GE(x - puff.x(), 2);
    EXPECT_LE(x - puff.x(), 6);
    EXPECT_LE(std::abs(puff.y() - y), 4);
    EXPECT_GE(puff.num("_xscale") - s, 0);
    EXPECT_LE(puff.num("_xscale") - s, 9);
    x = puff.x();
    y = puff.y();
    s = puff.num("_xscale");
  }
  // 98.5 less 3 a frame drops below 5 after 32 frames; the next removes it.
  EXPECT_EQ(frames, 34);
  EXPECT_FALSE(g.at("s1"));
}

TEST(FlightSmoke, TheTimerKeepsTheLivePuffsBounded) {
  Game g;
  g.enter(game::kFlight);
  int most = 0;
  for (int n = 0; n < 300; ++n) {
    g.step();
    int live = 0;
    for (int i = 1; i <= int(g.num("i")); ++i)
      if (g.at("s" + std::to_string(i))) ++live;
    most = std::max(most, live);
  }
  // 80 ms a puff at 30 frames a second, each living 34 frames.
  EXPECT_NEAR(g.num("i"), 300 * 1000.0 / 30 / 80, 1.5);
  EXPECT_GE(most, 12);
  EXPECT_LE(most, 15);
}

TEST(FlightSmoke, NoPuffWithoutAShip) {
  Game g;
  g.enter(game::kGameOver);
  stages::defineSmoke(g.root());
  game::var::kSmokeOn.set(g.root(), true);
  game::callFunction(g.root(), game::var::kMakeSmoke);
  EXPECT_FALSE(g.at("s1"));
}

TEST(FlightMines, TheFieldScrollsInAndIsGoneBeforeTheBeam) {
  Game g;
  fly(g);
  g.step();
  for (int m = 1; m <= 13; ++m) EXPECT_TRUE(g.at("mins.min2.m" + std::to_string(m))) << m;
  EXPECT_FALSE(g.at("mins.min2.m14"));
  int mines = 0;
  for (const auto& [k, child] : g.at("mins.min2").raw()->children)
    mines += child->sym == g.at("mins.min2.m1").raw()->sym;
  EXPECT_EQ(mines, 16);
  const double x2 = g.num("mins.min2._x");
  g.step();
  EXPECT_NEAR(g.num("mins.min2._x") - x2, -8.8, 1e-6);
  g.at("spaceship").setY(2000);  // out of every mine's way
  while (g.num("mins._currentframe") < 480) g.step();
  EXPECT_TRUE(g.at("mins.min2"));
  g.step();
  EXPECT_FALSE(g.at("mins.min2"));
  g.step(200);
  EXPECT_EQ(g.num("mins._currentframe"), 608);
  EXPECT_FALSE(g.at("mins").isPlaying());
}

TEST(FlightMines, AMineOnTheHullShakesTheStageAndVanishes) {
  Game g;
  fly(g);
  g.step();
  EXPECT_NEAR(g.num("mins.min2.m1._rotation"), 2, 1e-9);
  // Bring the hull onto m1 and keep the bob from carrying it away.
  const rt::Rect mine = g.boxOf("mins.min2.m1"), hull = g.boxOf("spaceship.mooo.spaceship2.zarbe");
  rt::Ref ship = g.at("spaceship");
  ship.setX(ship.x() + (mine.xmin + mine.xmax) / 2 - (hull.xmin + hull.xmax) / 2 - 8.8);
  ship.setY(ship.y() + (mine.ymin + mine.ymax) / 2 - (hull.ymin + hull.ymax) / 2);
  EXPECT_FALSE(g.at("offf").isPlaying());
  g.step();
  EXPECT_EQ(g.num("mins.min2.m1._currentframe"), 2);
  EXPECT_TRUE(g.at("offf").isPlaying());
  EXPECT_EQ(g.num("mins.min2.m2._currentframe"), 1);
  // Gone, it shakes no more.
  g.step(40);
  EXPECT_FALSE(g.at("offf").isPlaying());
  EXPECT_EQ(g.num("mins.min2.m1._currentframe"), 2);
}

}  // namespace
