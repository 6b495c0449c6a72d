// The carriers and frogs on the real stage frames: how many strikes wreck
// each, how long a struck weak spot stays away, what the wreck frees and
// counts, and each carrier's motion, spin and dive.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/names.h"
#include "game/timeline.h"
#include "runtime/keycodes.h"
#include "tests/support/game.h"

namespace {

using rt::Ref;
using testsupport::Game;

// Past the stage's opening, with the carriers let go.
struct Released : Game {
  explicit Released(int frame) { ready(frame); }
};

bool empty(const Game& g, const std::string& path) { return g.at(path).bounds(g.root()).empty; }

// Three strikes, a frame apart, as bullets would give them.
void wreck(Game& g, const std::string& carrier) {
  for (int i = 0; i < 3; ++i) {
    g.at(carrier + ".blood").play();
    g.step();
  }
}

// Strikes are health-bar steps; the last one wrecks the carrier, which
// frees its frogs and counts itself once.
TEST(Carriers, StrikesToWreckAndWhatTheWreckFrees) {
  struct Case {
    int frame;
    const char* carrier;
    int strikes;
    std::vector<const char*> frogs;
  };
  const Case cases[] = {
      {game::kStage1, "s", 3, {"frog"}},           {game::kStage2, "b", 4, {"frog2"}},
      {game::kStage2, "z", 3, {"frogx"}},          {game::kStage3, "bq", 4, {"frog2"}},
      {game::kStage3, "a", 3, {"frog3", "frog4"}}, {game::kStage6, "k", 3, {"frogk"}},
      {game::kStage6, "z", 3, {"frogx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.carrier) + " on frame " + std::to_string(c.frame));
    Game g;
    g.enter(c.frame);
    g.step();
    const std::string carrier = c.carrier;
    const double enemy = g.num("enemy");
    for (int i = 1; i < c.strikes; ++i) {
      g.at(carrier + ".blood").play();
      g.step();
      EXPECT_EQ(g.at(carrier).currentFrame(), 1) << "after strike " << i;
    }
    for (const char* f : c.frogs) EXPECT_FALSE(g.at(carrier + "." + f).valid()) << "no frog before the wreck";
    g.at(carrier + ".blood").play();
    g.step();
    EXPECT_EQ(g.at(carrier).currentFrame(), 2);
    EXPECT_EQ(g.num("enemy"), enemy - 1);
    EXPECT_FALSE(g.at(carrier + ".blood").valid());
    for (const char* f : c.frogs) EXPECT_FALSE(empty(g, carrier + "." + f)) << f;
  }
}

// Real bullets from a hero standing under the carrier: three strikes on
// the spot wreck `s`, a fourth bullet kills the frog it freed, and every
// kill is counted once.
TEST(Carriers, RealBulletsWreckSAndKillItsFrog) {
  Released g(game::kStage1);
  Ref s = g.at("s");
  // The clear watcher would latch the counter at 3 as it reaches 0.
  g.at("clearWatch").raw()->handlers.enterFrame = nullptr;
  g.p->keyDown(rt::key::kSpace);
  int strikes = 0, lastBar = 1, frame = 0;
  const double ground = g.hero().y();
  for (; frame < 900 && g.num("enemy") > 0; ++frame) {
    // Held still, so that aiming at where the target is now is enough.
    s.set("speed", 0);
    s.set("speedxx", 0);
    g.root().set("mokhx", 0);
    g.root().set("mokhy", 0);
    g.root().set("shoot", 17);
    Ref target = s.currentFrame() == 1 ? g.at("s.s2") : g.at("s.frog");
    rt::Rect b = target.bounds(g.root());
    if (!b.empty) g.hover((b.xmin + b.xmax) / 2, ground);
    g.step();
    if (Ref bar = g.at("s.blood")) {
      if (bar.currentFrame() != lastBar) ++strikes;
      lastBar = bar.currentFrame();
    }
  }
  EXPECT_EQ(strikes, 2) << "two strikes step the bar; the third wrecks";
  EXPECT_EQ(s.currentFrame(), 2);
  EXPECT_EQ(g.at("s.frog").currentFrame(), 2) << "the frog is dead";
  EXPECT_EQ(g.num("enemy"), 0);
  EXPECT_LT(frame, 900);
}

// The counts each stage starts with: its carriers and their frogs.
TEST(Carriers, EachStageCountsItsCarriersAndFrogs) {
  const std::pair<int, std::vector<std::vector<const char*>>> stages[] = {
      {game::kStage1, {{"s", "frog"}}},
      {game::kStage2, {{"s", "frog"}, {"b", "frog2"}, {"z", "frogx"}}},
      {game::kStage3, {{"a", "frog3", "frog4"}, {"bq", "frog2"}}},
      {game::kStage4, {{"a", "frog3", "frog4"}, {"s", "frog"}, {"bq", "frog2"}}},
      {game::kStage5, {{"a", "frog3", "frog4"}, {"bq", "frog2"}, {"s", "frog"}}},
      {game::kStage6, {{"z", "frogx"}, {"k", "frogk"}}},
  };
  for (const auto& [frame, carriers] : stages) {
    Game g;
    g.enter(frame);
    g.step();
    int count = 0;
    for (const auto& c : carriers) {
      ASSERT_TRUE(g.at(c[0]).valid()) << c[0] << " on frame " << frame;
      count += int(c.size());
    }
    EXPECT_EQ(g.num("enemy"), count) << "frame " << frame;
  }
}

// A struck spot leaves the hit tests for 19 frames (20 for b3 and a3).
TEST(Carriers, AStruckWeakSpotIsAwayForItsHiddenRun) {
  const struct {
    int frame;
    const char* spot;
    int hidden;
  } cases[] = {{game::kStage1, "s.s2.s3", 19},
               {game::kStage2, "b.b2.b3", 20},
               {game::kStage2, "z.s2.s3", 19},
               {game::kStage3, "a.a2.a3", 20},
               {game::kStage6, "k.k2.kx.k3", 19}};
  for (const auto& c : cases) {
    Game g;
    g.enter(c.frame);
    g.step();
    ASSERT_FALSE(empty(g, c.spot)) << c.spot;
    g.at(c.spot).play();
    for (int i = 1; i <= c.hidden + 1; ++i) {
      g.step();
      EXPECT_EQ(empty(g, c.spot), i <= c.hidden) << c.spot << " frame " << i;
    }
    g.step(3);
    EXPECT_FALSE(empty(g, c.spot)) << c.spot << " stays armed";
  }
}

// A dead frog empties, croaks once, and keeps drifting as an empty clip.
TEST(Frogs, ADeadFrogIsEmptyAndCroaks) {
  Game g;
  g.enter(game::kStage1);
  g.step();
  wreck(g, "s");
  Ref frog = g.at("s.frog");
  ASSERT_TRUE(frog.valid());
  g.trace.clear();
  frog.gotoAndStop("dead");
  EXPECT_TRUE(frog.bounds(g.root()).empty);
  bool croaked = false;
  for (const std::string& l : g.trace) croaked = croaked || l.find("sound start croak") != std::string::npos;
  EXPECT_TRUE(croaked);
  double x = frog.x();
  g.step();
  EXPECT_DOUBLE_EQ(frog.x(), x + g.num("mokhx"));
}

// The frog turns 2 degrees a frame and moves by its pair in its carrier's
// space, its body bobbing by 4 inside.
TEST(Frogs, DriftByTheirPair) {
  Game g;
  g.enter(game::kStage1);
  g.step();
  wreck(g, "s");
  g.root().set("mokhx", 3);
  g.root().set("mokhy", -2);
  Ref frog = g.at("s.frog");
  double x = frog.x(), y = frog.y(), r = frog.num("_rotation");
  g.step();
  EXPECT_DOUBLE_EQ(frog.x(), x + 3);
  EXPECT_DOUBLE_EQ(frog.y(), y - 2);
  EXPECT_NEAR(frog.num("_rotation"), r + 2, 1e-9);
  EXPECT_LE(std::fabs(frog.find("body").y()), 4 + 1e-9);
}

// The swing: _y = authored + amplitude x cos(n x 0.092) on frame n.
TEST(Carriers, BodiesSwingAboutWhereTheyStand) {
  const struct {
    int frame;
    const char* body;
    double amplitude, rest;
  } cases[] = {{game::kStage1, "s.s2", 30, 40},
               {game::kStage2, "b.b2", 26, 40},
               {game::kStage6, "k.k2", 20, 40},
               {game::kStage6, game::inst::kCarrierK.name, 12, 48.3}};  // `k` swings as a whole too
  for (const auto& c : cases) {
    Game g;
    g.enter(c.frame);
    for (int n = 1; n <= 5; ++n) {
      g.step();
      EXPECT_NEAR(g.at(c.body).y(), c.rest + c.amplitude * std::cos(n * 0.092), 1e-9) << c.body << " " << n;
    }
  }
}

// `s` runs right at its stage's speed to its bound, then patrols at 5.
TEST(Carriers, SPatrolsBetweenZeroAndItsBound) {
  Released g(game::kStage1);
  Ref s = g.at("s");
  EXPECT_EQ(s.num("speed"), 3);
  double x = s.x();
  g.step();
  EXPECT_DOUBLE_EQ(s.x(), x + 3);
  int guard = 0;
  while (s.num("speedxx") == 0 && ++guard < 200) g.step();
  EXPECT_GE(s.x(), 500);
  x = s.x();
  g.step();
  EXPECT_DOUBLE_EQ(s.x(), x - 5);
}

// Stage 6's `z` stands at (450, 200) until the release, then orbits
// clockwise about (250, 200); each strike quickens it, the wreck stops it.
TEST(Carriers, ZOrbitsFasterAfterEachStrike) {
  Game g;
  g.enter(game::kStage6);
  g.step(5);
  EXPECT_NEAR(g.at("z").x(), 450, 1e-9);
  EXPECT_NEAR(g.at("z").y(), 200, 1e-9);
  g.release();
  // Clockwise on screen: from due right of the centre, down and to the left.
  double n = 0;
  for (int i = 0; i < 3; ++i) {
    g.step();
    n += 0.03;
    EXPECT_NEAR(g.at("z").x(), 250 + 200 * std::cos(n), 1e-9);
    EXPECT_NEAR(g.at("z").y(), 200 + 200 * std::sin(n), 1e-9);
  }
  EXPECT_EQ(g.num("orbitRate"), 0.03);
  const double rates[] = {0.05, 0.08, 0};
  for (double r : rates) {
    g.at("z.blood").play();
    g.step();
    EXPECT_DOUBLE_EQ(g.num("orbitRate"), r);
  }
  Ref z = g.at("z");
  double x = z.x(), y = z.y();
  g.step();
  EXPECT_DOUBLE_EQ(z.x(), x);
  EXPECT_DOUBLE_EQ(z.y(), y);
  EXPECT_NEAR(std::hypot(z.x() - 250, z.y() - 200), 200, 1e-9);
}

// The spin of `a`: 2 a frame, up by 1 to 70 while the timer says so (the
// blades out, the spot gone), then down by 2; the spot is back at 2 only.
TEST(Carriers, ASpinWindsUpAndDown) {
  Game g;
  g.enter(game::kStage3);
  g.step();
  EXPECT_EQ(g.num("google"), 2);
  EXPECT_EQ(g.at("a.a2").currentFrame(), 1);
  int frame = 1, topAt = 0, backAt = 0;
  double last = 2;
  for (; frame < 250; ++frame) {
    g.step();
    double spin = g.num("google");
    if (g.num("are") == 1) {
      EXPECT_EQ(g.at("a.a2").currentFrame(), 2) << frame;
      EXPECT_TRUE(empty(g, "a.a2.a3") || !g.at("a.a2.a3").valid());
      EXPECT_TRUE(spin == std::min(last + 1, 70.0)) << frame;
    }
    if (spin == 70 && !topAt) topAt = frame;
    if (topAt && spin == 2 && !backAt) backAt = frame;
    last = spin;
  }
  EXPECT_GT(topAt, 0);
  ASSERT_GT(backAt, topAt);
  EXPECT_EQ(g.at("a.a2").currentFrame(), 1) << "the spot is back";
}

// Under `k` the hero sets off one dive: the carrier stops, jumps to his x
// at the dive's frame 85 and patrols again at 3.5 after it; the trigger
// stays cold for 228 frames.
TEST(Carriers, KDivesAtTheHeroAndRecovers) {
  Released g(game::kStage6);
  Ref k = g.at("k");
  rt::Rect strip = g.boxOf("k.diveTrigger");
  g.hover((strip.xmin + strip.xmax) / 2, 380);
  int dives = 0, frame = 0, jumpFrame = 0;
  double heroX = 0;
  for (; frame < 240; ++frame) {
    bool resting = g.at("k.k2").currentFrame() == 1;
    g.step();
    if (resting && g.at("k.k2").currentFrame() == 2) ++dives;
    if (g.at("k.k2").currentFrame() == 85 && !jumpFrame) {
      jumpFrame = frame;
      heroX = g.hero().x();
      EXPECT_DOUBLE_EQ(k.x(), heroX);
      EXPECT_EQ(k.num("speed"), 0);
    }
  }
  EXPECT_EQ(dives, 1);
  EXPECT_GT(jumpFrame, 0);
  EXPECT_EQ(g.num("savex"), 3.5);
  EXPECT_EQ(k.num("speed"), 3.5) << "patrolling again";
}

// The final stage's holders: hidden until released, then a frog drifting
// by its own pair; sent back to frame 1 the frog is gone.
TEST(Frogs, FinalStageHoldersReleaseAFreshFrog) {
  Game g;
  g.enter(game::kStage7);
  g.step();
  const double how = g.num("how");
  for (int v = 1; v <= 8; ++v) {
    std::string holder = "v" + std::to_string(v);
    EXPECT_TRUE(empty(g, holder)) << holder;
    g.at(holder).gotoAndStop(2);
    EXPECT_FALSE(empty(g, holder)) << holder;
  }
  EXPECT_EQ(g.num("how"), how - 8);
  g.root().set("q3", 2);
  g.root().set("q4", 1);
  Ref frog = g.at("v2.frog2");
  ASSERT_TRUE(frog.valid());
  double x = frog.x(), y = frog.y();
  g.step();
  EXPECT_DOUBLE_EQ(frog.x(), x + 2);
  EXPECT_DOUBLE_EQ(frog.y(), y + 1);
  g.at("v2").gotoAndStop(1);
  EXPECT_TRUE(empty(g, "v2"));
}

}  // namespace
