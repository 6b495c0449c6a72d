// When and which way each mover goes, frame by frame from the stage's
// entry, on every stage that holds it: the spin of `a` against its 220-frame
// timer, the turn of each spinning body, the drift of each carrier through
// the start's freeze and restore, and each freed frog's drift by its pair.
// The expectations are worked out here from the frame counts alone, so a
// script moved by one frame or a sign flipped fails at the frame it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/timeline.h"
#include "tests/support/game.h"

namespace {

using rt::Ref;
using testsupport::Game;

const int kSpinStages[] = {game::kStage3, game::kStage4, game::kStage5};

// What `google` and the body's frame are after cycle n (n from 1): the timer
// says 1 from its frame 60 to 159 of each 220, the control climbs by 1 to 70
// and falls by 2 to 2, and the blades show from the first climb until the
// spin is back at 2.
struct SpinModel {
  double spin = 0;
  bool blades = false;
  void cycle(int n) {
    const int timerFrame = (n % 220) + 1;  // the timer sits on its frame 1 at entry
    const bool up = timerFrame >= 60 && timerFrame < 160;
    if (up) {
      spin += 1;
      blades = true;
    } else {
      spin -= 2;
    }
    if (spin >= 70) {
      spin = 70;
    } else if (spin <= 2) {
      spin = 2;
      blades = false;
    }
  }
};

TEST(Timing, ASpinFollowsItsTimerFromEntryOnEveryStage) {
  for (int stage : kSpinStages) {
    Game g;
    g.enter(stage);
    SpinModel m;
    int firstClimb = 0;
    double turn = g.at("a.a2").num("_rotation");
    // Two turns of the timer, the second spin back at 2 on cycle 412 (the
    // hero, left alone, is killed on stage 4 a little later).
    for (int n = 1; n <= 420; ++n) {
      g.step();
      m.cycle(n);
      SCOPED_TRACE("stage frame " + std::to_string(stage) + ", cycle " + std::to_string(n));
      ASSERT_EQ(g.num("google"), m.spin);
      ASSERT_EQ(g.at("a.a2").currentFrame(), m.blades ? 2 : 1) << "on " << g.num("_currentframe");
      if (!firstClimb && m.spin > 2) firstClimb = n;
      // The body turns forward by the spin of this very frame.
      if (n < 8) {
        const double now = g.at("a.a2").num("_rotation");
        EXPECT_NEAR(std::remainder(now - turn - m.spin, 360), 0, 1e-9);
        turn = now;
      }
    }
    // The timer reaches its frame 60 on the 59th cycle after entry.
    EXPECT_EQ(firstClimb, 59);
    EXPECT_EQ(g.num("google"), 2);
  }
}

// The other bodies turn one degree forward a frame, every stage they are on.
TEST(Timing, BodiesTurnForwardOneDegreeAFrame) {
  const struct {
    int stage;
    const char* body;
  } cases[] = {{game::kStage1, "s.s2"},  {game::kStage2, "s.s2"}, {game::kStage4, "s.s2"}, {game::kStage5, "s.s2"},
               {game::kStage2, "z.s2"},  {game::kStage6, "z.s2"}, {game::kStage2, "b.b2"}, {game::kStage3, "bq.b2"},
               {game::kStage4, "bq.b2"}, {game::kStage5, "bq.b2"}};
  for (const auto& c : cases) {
    Game g;
    g.enter(c.stage);
    SCOPED_TRACE(std::string(c.body) + " on stage frame " + std::to_string(c.stage));
    double turn = g.at(c.body).num("_rotation");
    for (int n = 1; n <= 5; ++n) {
      g.step();
      const double now = g.at(c.body).num("_rotation");
      EXPECT_NEAR(std::remainder(now - turn - 1, 360), 0, 1e-9) << n;
      turn = now;
    }
  }
}

// A carrier's drift from entry: its speeds as they stand (the entry's, or
// what a wall gave) for 19 cycles, nothing from the freeze (cycle 20) until
// the restore (cycle 48), then the stage's restored values, each added the
// way it points.
TEST(Timing, CarriersDriftThroughTheStartsFreezeAndRestore) {
  const struct {
    int stage;
    const char* carrier;
    const char *xVar, *yVar;  // root numbers, or a variable of the carrier for the patrols
    bool own;                 // the speed is the carrier's own variable
    double sign;              // +1: the speed is added; -1: taken (k runs left)
    double restoreX, restoreY;
  } cases[] = {
      {game::kStage1, "s", "speed", nullptr, true, 1, 3, 0},
      {game::kStage2, "s", "speed", nullptr, true, 1, 3, 0},
      {game::kStage4, "s", "speed", nullptr, true, 1, 3, 0},
      {game::kStage5, "s", "speed", nullptr, true, 1, 3, 0},
      {game::kStage2, "b", "gho1", "gho2", false, 1, 5, 3.5},
      {game::kStage3, "bq", "gho1", "gho2", false, 1, 3.5, 3.5},
      {game::kStage4, "bq", "gho1", "gho2", false, 1, 3.5, 3.5},
      {game::kStage5, "bq", "gho1", "gho2", false, 1, 4, 3.5},
      {game::kStage3, "a", "m1", "m2", false, 1, 5, 4},
      {game::kStage4, "a", "m1", "m2", false, 1, 5, 4},
      {game::kStage5, "a", "m1", "m2", false, 1, 5, 4},
      {game::kStage2, "z", nullptr, "speedz", true, 1, 0, 3},
      {game::kStage6, "k", "speed", nullptr, true, -1, 3.5, 0},
  };
  for (const auto& c : cases) {
    Game g;
    g.enter(c.stage);
    Ref carrier = g.at(c.carrier);
    auto speed = [&](const char* var) -> double {
      if (!var) return 0;
      return c.own ? carrier.num(var) : g.num(var);
    };
    const double entryX = speed(c.xVar), entryY = speed(c.yVar);
    EXPECT_TRUE(entryX != 0 || entryY != 0) << c.carrier << " moves from entry";
    double x = carrier.x(), y = carrier.y();
    for (int n = 1; n <= 52; ++n) {
      SCOPED_TRACE(std::string(c.carrier) + " on stage frame " + std::to_string(c.stage) + ", cycle " +
                   std::to_string(n));
      const double before[2] = {speed(c.xVar), speed(c.yVar)};
      g.step();
      const double dx = carrier.x() - x, dy = carrier.y() - y;
      x = carrier.x();
      y = carrier.y();
      double wantX = before[0], wantY = before[1];
      if (n >= 20 && n < 48) {
        wantX = wantY = 0;
      } else if (n == 48) {
        wantX = c.restoreX;
        wantY = c.restoreY;
      }
      // `k` swings on its own y; only its x is its patrol.
      if (c.stage == game::kStage6) wantY = dy;
      EXPECT_NEAR(dx, c.sign * wantX, 1e-9);
      EXPECT_NEAR(dy, wantY, 1e-9);
    }
  }
}

// Each patrol turns at its end, or only past it where the end is not its
// own: set one step short of an end, the next frame lands on it.
TEST(Timing, PatrolsTurnAtOrPastTheirEnds) {
  const struct {
    int stage;
    const char* clip;
    bool y, onRoot;
    const char *toward, *away;  // the step that runs into the end, and the one back
    double end, step, turnStep;
    bool turnsOnTheEnd;
  } cases[] = {
      {game::kStage1, "s", false, false, "speed", "speedxx", 500, 3, 5, true},
      {game::kStage1, "s", false, false, "speedxx", "speed", 0, -5, 5, true},
      {game::kStage2, "z", true, false, "speedz", "speedxxz", 350, 3, 5, true},
      {game::kStage2, "z", true, false, "speedxxz", "speedz", 50, -5, 5, true},
      {game::kStage6, "k", false, false, "speedxx", "speed", 500, 3.5, 3.5, false},
      {game::kStage6, "k", false, false, "speed", "speedxx", -50, -3.5, 3.5, false},
      {game::kStage1, "charkh", false, false, "speed2", "speed", 580, 2, 2, false},
      {game::kStage1, "charkh", false, false, "speed", "speed2", 360, -2, 2, false},
      {game::kStage5, "ena", true, true, "sorat2", "sorat", 400, 2.5, 2.5, false},
      {game::kStage5, "ena", true, true, "sorat", "sorat2", 0, -2.5, 2.5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.clip) + " toward " + std::to_string(c.end));
    Game g;
    g.ready(c.stage);
    Ref clip = g.at(c.clip);
    Ref steps = c.onRoot ? g.root() : clip;
    auto place = [&](double at) { c.y ? clip.setY(at) : clip.setX(at); };
    auto where = [&] { return c.y ? clip.y() : clip.x(); };
    place(c.end - c.step);
    steps.set(c.toward, std::fabs(c.step));
    steps.set(c.away, 0);
    g.step();
    ASSERT_NEAR(where(), c.end, 1e-9);
    EXPECT_EQ(steps.num(c.away), c.turnsOnTheEnd ? c.turnStep : 0);
    g.step();
    EXPECT_EQ(steps.num(c.away), c.turnStep) << "past it, it turns";
    EXPECT_EQ(steps.num(c.toward), 0);
  }
}

// Each freed frog moves by its own pair, in the direction of its signs, in
// its carrier's space, on every stage it is on.
TEST(Timing, FreedFrogsDriftByTheirPairs) {
  const struct {
    int stage;
    const char* carrier;
    int strikes;
    const char *frog, *xVar, *yVar;
  } cases[] = {
      {game::kStage1, "s", 3, "frog", "mokhx", "mokhy"},     {game::kStage2, "s", 3, "frog", "mokhx", "mokhy"},
      {game::kStage4, "s", 3, "frog", "mokhx", "mokhy"},     {game::kStage5, "s", 3, "frog", "mokhx", "mokhy"},
      {game::kStage2, "b", 4, "frog2", "mokhx2", "mokhy2"},  {game::kStage3, "bq", 4, "frog2", "mokhx2", "mokhy2"},
      {game::kStage4, "bq", 4, "frog2", "mokhx2", "mokhy2"}, {game::kStage5, "bq", 4, "frog2", "mokhx2", "mokhy2"},
      {game::kStage2, "z", 3, "frogx", "tolenx", "toleny"},  {game::kStage6, "z", 3, "frogx", "tolenx", "toleny"},
      {game::kStage3, "a", 3, "frog3", "se1", "se2"},        {game::kStage3, "a", 3, "frog4", "se3", "se4"},
      {game::kStage4, "a", 3, "frog3", "se1", "se2"},        {game::kStage4, "a", 3, "frog4", "se3", "se4"},
      {game::kStage5, "a", 3, "frog3", "se1", "se2"},        {game::kStage5, "a", 3, "frog4", "se3", "se4"},
      {game::kStage6, "k", 3, "frogk", "vemo1", "vemo2"},
  };
  for (const auto& c : cases) {
    Game g;
    g.ready(c.stage);
    for (int i = 0; i < c.strikes; ++i) {
      g.at(std::string(c.carrier) + ".blood").play();
      g.step();
    }
    Ref frog = g.at(std::string(c.carrier) + "." + c.frog);
    ASSERT_TRUE(frog.valid()) << c.carrier << "." << c.frog;
    int moving = 0;
    double x = frog.x(), y = frog.y();
    for (int n = 1; n <= 60; ++n) {
      SCOPED_TRACE(std::string(c.carrier) + "." + c.frog + " on stage frame " + std::to_string(c.stage) + ", cycle " +
                   std::to_string(n));
      const double bx = g.num(c.xVar), by = g.num(c.yVar);
      moving += bx != 0 || by != 0;
      g.step();
      ASSERT_NEAR(frog.x() - x, bx, 1e-9);
      ASSERT_NEAR(frog.y() - y, by, 1e-9);
      x = frog.x();
      y = frog.y();
    }
    EXPECT_GT(moving, 30) << "the pair was set";
  }
}

// The dive of `k`, frame by frame of its body from the cycle the hero,
// kept under the strip, sets it off: the dive part shown on frames 2 to 30
// and 100 to 130, a shake as it strikes (30) and as the carrier jumps to
// him (85), the patrol back from 128; and the strip cold until it has run
// its 229 frames, so the next dive starts 229 cycles after the first.
TEST(Timing, KDivesOnItsFramesAndTheNextDiveComes229Later) {
  Game g;
  g.ready(game::kStage6);
  Ref k = g.at(game::inst::kCarrierK), body = g.at(game::inst::kDive), shake = g.at(game::inst::kShake);
  std::vector<int> starts, shakes, shown;
  int jumpedOn = 0, patrolOn = 0;
  const rt::Rect strip = g.boxOf("k.diveTrigger");
  const double under = (strip.xmin + strip.xmax) / 2 - k.x();
  for (int n = 1; n <= 240; ++n) {
    // Under the strip's middle, off the ground, wherever the carrier went.
    g.hover(k.x() + under, 380);
    const int before = body.currentFrame();
    const bool shaking = shake.isPlaying();
    g.step();
    const int f = body.currentFrame();
    if (before == 1 && f == 2) starts.push_back(n);
    if (starts.size() != 1) continue;
    if (!shaking && shake.isPlaying()) shakes.push_back(f);
    if (g.at("k.k2.kxx").valid()) shown.push_back(f);
    if (!jumpedOn && k.x() == g.hero().x()) jumpedOn = f;
    if (!patrolOn && f > 4 && k.num("speed") + k.num("speedxx") != 0) patrolOn = f;
  }
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1] - starts[0], 229);
  EXPECT_EQ(shakes, (std::vector<int>{30, 85}));
  std::vector<int> want;
  for (int f = 2; f <= 130; ++f)
    if (f <= 30 || f >= 100) want.push_back(f);
  EXPECT_EQ(shown, want);
  EXPECT_EQ(jumpedOn, 85);
  EXPECT_EQ(patrolOn, 128);
}

}  // namespace
