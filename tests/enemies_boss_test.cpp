// The final stage's boss on the real stage: held until the take-off, its
// circuit's turn points, the attack pause its sensor starts, the strikes
// its weak spot takes and lets pass, and the ten hits that free the frogs
// and destroy it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/names.h"
#include "game/timeline.h"
#include "tests/support/game.h"

namespace {

using rt::Ref;
using testsupport::Game;

constexpr double kClearX = 450;  // clear of the parked helicopter and of the boss at its start

// Stage 7 with the hero let go at once, standing at kClearX, armoured so
// that nothing ends the fight; once the start sequence and the boss's hold
// are over, the take-off has sent the boss off (its first step is made).
struct Fight : Game {
  Fight() {
    enter(game::kStage7);
    step();
    release();
    hero().setX(kClearX);
    EXPECT_GT(land(), 0);
    game::var::kArmor.set(root(), true);
    step(160);
    EXPECT_EQ(at(game::inst::kBossHold).currentFrame(), 22);
    at(game::inst::kTakeOff).play();
    step(48);
  }
  Ref boss() const { return at(game::inst::kBoss); }
  void setBoss(double x, double y, double left, double right, double rotation = 0) {
    Ref b = boss();
    b.setX(x);
    b.setY(y);
    b.set("speedx", left);
    b.set("speedxx", right);
    b.set("_rotation", rotation);
  }
  // Out of reach of the boss's line.
  void heroAway() { hover(kClearX, -400); }
  // A live bullet held still with its probe on the middle of a stage box.
  Ref bulletOn(const rt::Rect& r, const char* name = "laser1") {
    Ref b = at(game::inst::kBullet).duplicate(name, 1);
    b.gotoAndPlay(1);
    b.set("laserMoveSpeed", 0);
    b.setX(0);
    b.setY(0);
    rt::Rect p = game::findPart(b, game::inst::kProbe).bounds(root());
    b.setX((r.xmin + r.xmax) / 2 - (p.xmin + p.xmax) / 2);
    b.setY((r.ymin + r.ymax) / 2 - (p.ymin + p.ymax) / 2);
    return b;
  }
  bool spent(const Ref& bullet) const { return bullet.currentFrame() == 3; }
};

// However long the hero waits, the boss keeps its place until the take-off
// has run to its frame 49; the hold covers the hero's early release too.
TEST(Boss, StaysUntilTheTakeOff) {
  for (bool early : {false, true}) {
    SCOPED_TRACE(early ? "let go at once" : "after the start sequence");
    Game g;
    g.enter(game::kStage7);
    g.step();
    g.hero().setX(kClearX);
    if (early) g.release();
    EXPECT_DOUBLE_EQ(g.at("enem").num("_xscale"), 55.2);
    EXPECT_DOUBLE_EQ(g.at("enem").num("_yscale"), 56.1);
    EXPECT_DOUBLE_EQ(g.at("enem").y(), 124.9);
    for (int i = 0; i < 700; ++i) {
      g.step();
      ASSERT_DOUBLE_EQ(g.at("enem").x(), 664.5) << "frame " << i;
    }
    EXPECT_EQ(g.num("enem.speedx"), 0);
    g.at("hhhh").play();
    g.step(47);
    EXPECT_DOUBLE_EQ(g.at("enem").x(), 664.5);
    EXPECT_FALSE(g.at("enem.hele1.hele2").isPlaying());
    g.step();
    EXPECT_DOUBLE_EQ(g.at("enem").x(), 659.5);
    EXPECT_EQ(g.num("enem.speedx"), 5);
    EXPECT_TRUE(g.at("enem.hele1.hele2").isPlaying());
    g.step(2);
    EXPECT_EQ(g.at("hhhh").currentFrame(), 1);
    EXPECT_FALSE(g.at("hhhh").isPlaying());
  }
}

// The turns happen only strictly beyond -90 and 800.
TEST(Boss, TurnsStrictlyBeyondItsEnds) {
  struct Case {
    double x, y, left, right, rotation;  // before the frame
    double x1, y1, left1, right1, rotation1;
    int sensor;   // the line's frame after it
    bool escort;  // the escort sequence has been played
  };
  const Case cases[] = {
      {-85, 124.9, 5, 0, 0, -90, 124.9, 5, 0, 0, 1, false},  // at -90: still on the top pass
      {-86, 124.9, 5, 0, 0, -91, 400, 0, 9, 4, 2, false},    // beyond: down to the bottom pass, leaning
      {791, 400, 0, 9, 4, 800, 400, 0, 9, 4, 2, false},      // at 800: still on the bottom pass
      {792, 400, 0, 9, 4, 801, 100, 0, 0, 0, 1, true},       // beyond: waiting up at 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Fight g;
    g.heroAway();
    g.setBoss(c.x, c.y, c.left, c.right, c.rotation);
    if (c.rotation != 0) g.at("enem.hal").gotoAndStop(2);
    g.step();
    Ref b = g.boss();
    EXPECT_DOUBLE_EQ(b.x(), c.x1);
    EXPECT_DOUBLE_EQ(b.y(), c.y1);
    EXPECT_EQ(b.num("speedx"), c.left1);
    EXPECT_EQ(b.num("speedxx"), c.right1);
    EXPECT_NEAR(b.num("_rotation"), c.rotation1, 1e-9);
    EXPECT_EQ(g.at("enem.hal").currentFrame(), c.sensor);
    EXPECT_EQ(g.at("mami").isPlaying(), c.escort);
  }
}

// A whole first circuit: 151 frames across the top from 664.5, 99 along
// the bottom at 9 a frame, then the wait.
TEST(Boss, FirstCircuitTimes) {
  Fight g;
  g.heroAway();
  Ref b = g.boss();
  g.step(149);
  EXPECT_DOUBLE_EQ(b.x(), -85.5);
  EXPECT_DOUBLE_EQ(b.y(), 124.9);
  g.step();
  EXPECT_DOUBLE_EQ(b.x(), -90.5);
  EXPECT_DOUBLE_EQ(b.y(), 400);
  EXPECT_TRUE(g.at("offf").isPlaying()) << "the turn shakes the stage";
  g.step(98);
  EXPECT_DOUBLE_EQ(b.x(), 791.5);
  EXPECT_FALSE(g.at("mami").isPlaying());
  g.step();
  EXPECT_DOUBLE_EQ(b.x(), 800.5);
  EXPECT_TRUE(g.at("mami").isPlaying());
  g.step(20);
  EXPECT_DOUBLE_EQ(b.x(), 800.5) << "it waits while the escorts strike";
}

// From the stage's entry the hold keeps the boss still, whatever speed it
// is given, until the hold's frame 21.
TEST(Boss, TheHoldLetsGoOnItsFrame21) {
  Game g;
  g.enter(game::kStage7);
  g.step();
  g.release();
  g.hover(kClearX, -400);
  Ref b = g.at(game::inst::kBoss), hold = g.at(game::inst::kBossHold);
  int movedOn = 0;
  for (int n = 0; n < 400 && !movedOn; ++n) {
    b.set("speedx", 5);
    const double x = b.x();
    g.step();
    if (b.x() != x) movedOn = hold.currentFrame();
  }
  EXPECT_EQ(movedOn, 21);
}

// The escorts go on the escort timer's frames 2, 66 and 139, each where the
// hero is as it goes (the top and bottom ones at his x, the right one at
// his height), each shaking the stage as it comes; the last one's frame 86
// sends the boss off, 223 frames after the boss started the timer.
TEST(Boss, EscortsGoOnTheirFramesAndSendTheBossOff) {
  Fight g;
  g.hover(300, 200);
  g.setBoss(792, 400, 0, 9, 4);
  g.at("enem.hal").gotoAndStop(2);
  g.step();
  Ref timer = g.at(game::inst::kEscortTimer), shake = g.at(game::inst::kShake);
  ASSERT_TRUE(timer.isPlaying());
  const struct {
    game::Inst escort;
    int on;    // the timer's frame that sends it
    bool atX;  // it takes the hero's x, or else his y
  } escorts[] = {
      {game::inst::kEscortTop, 2, true},
      {game::inst::kEscortRight, 66, false},
      {game::inst::kEscortBottom, 139, true},
  };
  int sentOff = 0, seen = 0;
  for (int n = 1; n <= 240 && !sentOff; ++n) {
    // He moves about, so each escort shows where it took him.
    g.hover(100 + n, 150 + n / 2.0);
    const bool shaking = shake.isPlaying();
    g.step();
    for (const auto& e : escorts) {
      Ref clip = g.at(e.escort);
      if (clip.currentFrame() != 2) continue;
      SCOPED_TRACE(e.escort.name);
      ++seen;
      EXPECT_EQ(timer.currentFrame(), e.on + 1) << "it went a frame before";
      EXPECT_EQ(e.atX ? clip.x() : clip.y(), e.atX ? 100 + n - 1 : 150 + (n - 1) / 2.0);
      EXPECT_TRUE(!shaking && shake.isPlaying()) << "it shakes the stage";
    }
    if (g.boss().num("speedx") == 5) sentOff = n;
  }
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(sentOff, 223);
  EXPECT_EQ(timer.currentFrame(), 1);
  EXPECT_FALSE(timer.isPlaying());
}

// The hero under the line halts the boss for 90 frames; standing there all
// along does not stretch the pause, and only once its timer is back on
// frame 1 does the next overlap start another.
TEST(Boss, AttackPause) {
  Fight g;
  g.setBoss(kClearX + 20, 100, 5, 0);
  g.step();  // the line senses him, then the boss makes its step
  EXPECT_TRUE(g.at("pavog").isPlaying());
  EXPECT_DOUBLE_EQ(g.num("kl._x"), kClearX + 20);
  EXPECT_TRUE(g.at("kl").isPlaying());
  EXPECT_EQ(g.at("enem.hal").currentFrame(), 2);
  EXPECT_EQ(g.at("enem.hele1.hele2").currentFrame(), 84);
  EXPECT_TRUE(g.at("enem.plasma2.led").isPlaying());
  const double halted = kClearX + 15;
  for (int t = 1; t <= 90; ++t) {
    g.step();
    SCOPED_TRACE(t);
    ASSERT_DOUBLE_EQ(g.boss().x(), halted);
    ASSERT_EQ(g.at("enem.zarbe").currentFrame(), 33) << "the weak spot is away";
    ASSERT_EQ(g.at("enem.plasma").currentFrame(), t >= 11 ? 2 : 1) << "the beam comes on with the light";
  }
  g.step();  // the pause's frame 92
  EXPECT_DOUBLE_EQ(g.boss().x(), halted - 5);
  EXPECT_EQ(g.at("enem.plasma").currentFrame(), 1);
  EXPECT_EQ(g.at("enem.plasma2.led").currentFrame(), 1);
  EXPECT_EQ(g.at("enem.zarbe").currentFrame(), 1);
  EXPECT_EQ(g.at("enem.hele1.hele2").currentFrame(), 2);
  // He keeps under it as it moves off: nothing until the timer is back.
  for (int t = 92; t <= 101; ++t) {
    g.hover(g.boss().x() - 10, g.hero().y());
    g.step();
    ASSERT_EQ(g.at("pavog").currentFrame(), t + 1);
    ASSERT_EQ(g.num("enem.speedx"), 5);
  }
  g.hover(g.boss().x() - 10, g.hero().y());
  g.step();
  EXPECT_EQ(g.at("pavog").currentFrame(), 1);
  EXPECT_TRUE(g.at("pavog").isPlaying()) << "a new pause starts";
  g.step();
  EXPECT_EQ(g.num("enem.speedx"), 0);
}

// On the bottom pass the line hangs on its frame 2, which senses nothing:
// a hero standing in the boss's way cannot hold it.
TEST(Boss, BottomPassNeverHalts) {
  Fight g;
  g.setBoss(200, 400, 0, 9, 4);
  g.at("enem.hal").gotoAndStop(2);
  for (double x = 209; x <= 800; x += 9) {
    g.hover(g.boss().x(), g.hero().y());
    g.step();
    ASSERT_DOUBLE_EQ(g.boss().x(), x);
    ASSERT_FALSE(g.at("pavog").isPlaying());
  }
}

// Whatever the hero does where he stands, the fight goes on: the boss is
// never still longer than two rounds of escorts, and it keeps going round.
TEST(Boss, KeepsGoingRound) {
  for (double x : {kClearX, 60.0, 540.0}) {
    SCOPED_TRACE(x);
    Fight g;
    g.hover(x, g.hero().y());
    int still = 0, longest = 0, bottomPasses = 0;
    double last = g.boss().x(), lastY = g.boss().y();
    for (int t = 0; t < 4000; ++t) {
      g.step();
      const double bx = g.boss().x(), by = g.boss().y();
      still = bx == last ? still + 1 : 0;
      longest = std::max(longest, still);
      if (by == 400 && lastY != 400) ++bottomPasses;
      last = bx;
      lastY = by;
    }
    EXPECT_LE(longest, 2 * 222);
    EXPECT_GE(bottomPasses, 4);
  }
}

// A strike hides the weak spot for 32 frames; bullets on it meanwhile, or
// during a pause, fly on and change nothing.
TEST(Boss, StrikesPassWhileTheSpotIsAway) {
  Fight g;
  g.heroAway();
  g.setBoss(300, 124.9, 0, 0);
  const rt::Rect spot = g.boxOf("enem.zarbe");
  ASSERT_FALSE(spot.empty);
  Ref first = g.bulletOn(spot);
  g.step();
  ASSERT_TRUE(g.spent(first));
  g.step();
  EXPECT_EQ(g.at("enem.blood").currentFrame(), 2);
  for (int t = 2; t <= 31; ++t) {
    SCOPED_TRACE(t);
    Ref b = g.bulletOn(spot, "laser2");
    g.step();
    ASSERT_FALSE(g.spent(b));
    b.remove();
  }
  Ref back = g.bulletOn(spot, "laser3");
  g.step();
  EXPECT_TRUE(g.spent(back)) << "the spot is back on its frame 1";
  g.step();
  EXPECT_EQ(g.at("enem.blood").currentFrame(), 3);

  // A pause hides it from its frame 2 until it sends the boss on.
  g.step(40);
  g.at("pavog").play();
  g.step(2);
  for (int t = 0; t < 85; ++t) {
    Ref b = g.bulletOn(spot, "laser4");
    g.step();
    ASSERT_FALSE(g.spent(b)) << t;
    b.remove();
  }
  EXPECT_EQ(g.at("enem.blood").currentFrame(), 3);
}

// Ten hits: each of the first eight lets its frog holder go where the boss
// is, the tenth destroys it, which hides every frog, shows the key and
// drops the wreck. `how` counts 9 down to 0 and reaches 0 once; a frog shot
// meanwhile does not count.
TEST(Boss, TenHitsFreeEightFrogsAndDestroyIt) {
  Fight g;
  g.heroAway();
  std::vector<double> how = {g.num("how")};
  auto track = [&] {
    if (g.num("how") != how.back()) how.push_back(g.num("how"));
  };
  for (int hit = 1; hit <= 10; ++hit) {
    SCOPED_TRACE(hit);
    const double x = 120 + 30 * hit;
    g.setBoss(x, 124.9, 0, 0);
    Ref b = g.bulletOn(g.boxOf("enem.zarbe"));
    g.step();
    ASSERT_TRUE(g.spent(b));
    b.remove();
    track();
    g.step();
    track();
    if (hit <= 8) {
      Ref v = g.at("v" + std::to_string(hit));
      EXPECT_EQ(v.currentFrame(), 2);
      EXPECT_DOUBLE_EQ(v.x(), x);
    }
    if (hit == 3) {  // the first frog shot: it vanishes and counts nothing
      g.step(3);
      Ref shot = g.bulletOn(g.boxOf("v1"));
      g.step();
      EXPECT_TRUE(g.spent(shot));
      shot.remove();
      EXPECT_EQ(g.at("v1").currentFrame(), 1);
    }
    if (hit < 10) {
      EXPECT_EQ(g.boss().currentFrame(), 1);
      for (int t = 0; t < 32; ++t) {
        g.step();
        track();
      }
    }
  }
  EXPECT_EQ(g.boss().currentFrame(), 2);
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(g.at("v" + std::to_string(n)).currentFrame(), 1) << n;
  EXPECT_EQ(g.at("al").currentFrame(), 2);
  EXPECT_TRUE(g.at("king").isPlaying());
  EXPECT_DOUBLE_EQ(g.at("king").x(), g.boss().x());
  for (int t = 0; t < 120; ++t) {
    g.step();
    track();
  }
  EXPECT_EQ(g.at("king").currentFrame(), 67);
  const std::vector<double> countdown = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  ASSERT_GE(how.size(), countdown.size());
  EXPECT_EQ(std::vector<double>(how.begin(), how.begin() + 10), countdown);
  int zeros = 0;
  for (double h : how) zeros += h == 0;
  EXPECT_EQ(zeros, 1);
}

// The parts the hurt detector names hurt once they show.
TEST(Boss, HarmfulPartsHurt) {
  struct Case {
    const char* part;
    void (*arm)(Fight&);
  };
  const Case cases[] = {
      {"enem.hele1.zarbe", [](Fight&) {}},
      {"enem.plasma", [](Fight& g) { g.at("enem.plasma").gotoAndStop(2); }},
      {"kl.fire1", [](Fight& g) { g.at("kl").gotoAndPlay(40); }},
      {"kl.fire2", [](Fight& g) { g.at("kl").gotoAndPlay(40); }},
      {"topenem.xp.zarbe", [](Fight& g) { g.at("topenem").gotoAndPlay(20); }},
      {"xxxx.xp.zarbe", [](Fight& g) { g.at("xxxx").gotoAndPlay(20); }},
      {"xxxxy.xp.zarbe", [](Fight& g) { g.at("xxxxy").gotoAndPlay(20); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    Fight g;
    g.setBoss(300, 124.9, 0, 0);
    g.at("enem.hal").gotoAndStop(2);
    game::var::kArmor.set(g.root(), false);
    c.arm(g);
    const rt::Rect r = g.boxOf(c.part);
    ASSERT_FALSE(r.empty);
    ASSERT_FALSE(g.at(game::inst::kHurt).isPlaying());
    const rt::Rect h = g.box();
    g.hover(g.hero().x() + (r.xmin + r.xmax) / 2 - (h.xmin + h.xmax) / 2,
            g.hero().y() + (r.ymin + r.ymax) / 2 - (h.ymin + h.ymax) / 2);
    g.step();
    EXPECT_TRUE(g.at(game::inst::kHurt).isPlaying());
  }
}

}  // namespace
