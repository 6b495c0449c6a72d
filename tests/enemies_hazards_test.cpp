// The hazards and movers on the real stage frames: each one's cycle frames
// and speeds, when its harmful part can hurt, and what its triggers ignore.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/names.h"
#include "game/timeline.h"
#include "tests/support/game.h"

namespace {

using rt::Ref;
using testsupport::Game;

struct Released : Game {
  explicit Released(int frame) { ready(frame); }
};

bool shown(const Game& g, const std::string& path) { return !g.at(path).bounds(g.root()).empty; }

// Puts the hero's own box centre on a stage point.
void hoverCentredOn(Game& g, double x, double y) {
  rt::Rect b = g.box();
  g.hover(g.hero().x() + x - (b.xmin + b.xmax) / 2, g.hero().y() + y - (b.ymin + b.ymax) / 2);
}

void hoverOn(Game& g, const std::string& path) {
  rt::Rect b = g.boxOf(path);
  ASSERT_FALSE(b.empty) << path;
  hoverCentredOn(g, (b.xmin + b.xmax) / 2, (b.ymin + b.ymax) / 2);
}

// A hurt has started: the sequence was played this frame or runs.
bool hurting(const Game& g) { return g.at(game::inst::kHurt).isPlaying(); }

int sounds(const Game& g, const std::string& linkage) {
  int n = 0;
  for (const std::string& line : g.trace)
    if (line.ends_with("sound start " + linkage)) ++n;
  return n;
}

// Every hazard's harmful part, on its stage and once it shows, hurts a
// hero put on it, under exactly the path the hurt detector tests.
TEST(Hazards, EachHarmfulPartHurts) {
  struct Case {
    int frame;
    const char* part;
    std::function<void(Game&)> arm;  // makes the part show
  };
  const Case cases[] = {
      {game::kStage1, "charkh.dan", [](Game&) {}},
      {game::kStage1, "jogh.ow.owl",
       [](Game& g) {
         g.at("jogh").gotoAndStop("dead");
         g.root().set("marg", 1);
       }},
      {game::kStage2, "tt.ttt",
       [](Game& g) {
         g.at("tt").play();
         g.step(4);
       }},
      {game::kStage3, "spol", [](Game& g) { g.at("spol").gotoAndPlay(1); }},
      {game::kStage3, "spol2", [](Game& g) { g.at("spol2").gotoAndPlay(40); }},
      {game::kStage4, "zurdo.zurdo2",
       [](Game& g) {
         g.at("zurdo").play();
         g.step(20);
       }},
      {game::kStage5, "ena.farema",
       [](Game& g) {
         g.root().set("sorat", 0);
         g.root().set("sorat2", 0);
         g.at("ena").gotoAndStop(2);
         g.step(28);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    Released g(c.frame);
    c.arm(g);
    ASSERT_FALSE(hurting(g));
    hoverOn(g, c.part);
    g.step();
    EXPECT_TRUE(hurting(g));
  }
}

// The wheel rolls 2 px a frame and turns only once strictly beyond 360 or
// 580.
TEST(Hazards, WheelTurnsOnlyStrictlyBeyondItsEnds) {
  struct Case {
    double x, left, right;     // before the frame
    double x1, left1, right1;  // after it
  };
  const Case cases[] = {
      {362, 2, 0, 360, 2, 0},  // at 360 exactly: still going left
      {361, 2, 0, 359, 0, 2},  // beyond it: turned
      {578, 0, 2, 580, 0, 2},  // at 580 exactly: still going right
      {579, 0, 2, 581, 2, 0},  // beyond it: turned
      {450, 2, 0, 448, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Released g(game::kStage1);
    Ref w = g.at("charkh");
    w.setX(c.x);
    w.set("speed", c.left);
    w.set("speed2", c.right);
    g.step();
    EXPECT_DOUBLE_EQ(w.x(), c.x1);
    EXPECT_EQ(w.num("speed"), c.left1);
    EXPECT_EQ(w.num("speed2"), c.right1);
  }
}

TEST(Hazards, WheelStartsLeftAndPatrolsTheLedge) {
  Game g;
  g.enter(game::kStage1);
  g.step();
  Ref w = g.at("charkh");
  EXPECT_DOUBLE_EQ(w.x(), 531.8 - 2) << "moving left from its first frame";
  double lo = 1e9, hi = -1e9;
  for (int i = 0; i < 400; ++i) {
    const double before = w.x();
    g.step();
    EXPECT_DOUBLE_EQ(std::abs(w.x() - before), 2) << "frame " << i;
    lo = std::min(lo, w.x());
    hi = std::max(hi, w.x());
  }
  EXPECT_NEAR(lo, 358, 2);
  EXPECT_NEAR(hi, 582, 2);
}

// Asleep, the chaser neither moves nor hurts, even with the hero on it;
// woken it homes at 2.5 px a frame and stops within 2.5 px of him; with
// `owl` blown away it still follows but hurts no more.
TEST(Hazards, ChaserSleepsHuntsAndIsDisarmed) {
  for (int frame : {game::kStage1, game::kStage3}) {
    SCOPED_TRACE(frame);
    Released g(frame);
    Ref j = g.at("jogh");
    const double x0 = j.x(), y0 = j.y();
    g.root().set("yahoo", 0);
    hoverOn(g, "jogh.mama");
    g.step(30);
    EXPECT_EQ(j.x(), x0);
    EXPECT_EQ(j.y(), y0);
    EXPECT_FALSE(hurting(g)) << "asleep it does not hurt";

    // Woken as a strike on `mama` wakes it.
    g.hover(x0 - 100, y0 + 80);
    j.gotoAndStop("dead");
    g.root().set("marg", 1);
    g.step(2);
    EXPECT_EQ(sounds(g, "wake"), 1);
    for (int i = 0; i < 5; ++i) {
      const double before = std::hypot(g.hero().x() - j.x(), g.hero().y() - j.y());
      g.step();
      EXPECT_NEAR(before - std::hypot(g.hero().x() - j.x(), g.hero().y() - j.y()), 2.5, 1e-9);
    }
    // Within reach it stays put; the hero moves off and it follows again.
    j.setX(g.hero().x() + 2);
    j.setY(g.hero().y());
    g.step();
    EXPECT_EQ(j.x(), g.hero().x() + 2);
    g.hover(g.hero().x() - 50, g.hero().y());
    const double jx = j.x(), jy = j.y();
    g.step();
    EXPECT_NEAR(std::hypot(j.x() - jx, j.y() - jy), 2.5, 1e-9);
    EXPECT_LT(j.x(), jx) << "towards him";

    // `owl` struck: gone from the next frame, the chaser keeps hunting.
    g.root().set("yahoo", 1);
    g.at("jogh.ow").play();
    g.step();
    EXPECT_FALSE(g.at("jogh.ow.owl").valid());
    g.step(20);
    EXPECT_EQ(g.at("jogh.ow").currentFrame(), 10);
    EXPECT_FALSE(g.at("jogh.ow").isPlaying());
    g.step(100);  // the hurt sequence, if any, is over
    g.root().set("yahoo", 0);
    ASSERT_FALSE(hurting(g));
    hoverOn(g, "jogh");
    const double hx = j.x();
    g.hover(g.hero().x() + 60, g.hero().y());
    g.step();
    EXPECT_NE(j.x(), hx);
    g.hover(j.x(), j.y());
    g.step(10);
    EXPECT_FALSE(hurting(g));
  }
}

// A real bullet wakes the sleeping chaser: `marg` goes to 1.
TEST(Hazards, ABulletOnMamaWakesTheChaser) {
  Released g(game::kStage1);
  g.root().set("yahoo", 1);
  EXPECT_EQ(g.num("marg"), 0);
  g.hover(183.6, g.hero().y());
  g.p->keyDown(32);
  for (int i = 0; i < 40 && g.num("marg") != 1; ++i) g.step();
  EXPECT_EQ(g.num("marg"), 1);
  EXPECT_EQ(g.at("jogh").currentFrame(), 2);
}

// Each jet shows only in its frames, hurts only then, and sounds when it
// bursts out; the loops are 86 and 97 frames.
TEST(Hazards, JetsHurtOnlyInTheirShownFrames) {
  struct Case {
    const char* jet;
    int frames, first, last;
  };
  const Case cases[] = {{"spol", 86, 1, 22}, {"spol2", 97, 38, 59}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jet);
    Released g(game::kStage3);
    Ref jet = g.at(c.jet);
    EXPECT_EQ(jet.totalFrames(), c.frames);
    int shownFrames = 0;
    for (int i = 0; i < c.frames; ++i) {
      const int before = sounds(g, "jet");
      g.step();
      const int f = jet.currentFrame();
      if (f == c.first) {
        EXPECT_GT(sounds(g, "jet"), before) << "it sounds as it bursts out";
      }
      EXPECT_EQ(shown(g, c.jet), f >= c.first && f <= c.last) << "frame " << f;
      shownFrames += shown(g, c.jet);
    }
    EXPECT_EQ(shownFrames, c.last - c.first + 1);
    // On an empty frame, with the hero where the jet will show.
    jet.gotoAndPlay(c.first);
    rt::Rect b = g.boxOf(c.jet);
    jet.gotoAndPlay(c.last + 1);
    hoverCentredOn(g, (b.xmin + b.xmax) / 2, (b.ymin + b.ymax) / 2);
    int hurtOn = 0;
    for (int i = 0; i < c.frames && !hurtOn; ++i) {
      g.step();
      if (hurting(g)) hurtOn = jet.currentFrame();
    }
    EXPECT_EQ(hurtOn, c.first);
  }
}

// The trigger fires the press and rests 76 frames: a hero who never leaves
// it is slammed once every 77 frames. The plate is there only while the
// press plays, down on the floor by frame 9, with a shake and its sound.
TEST(Hazards, PressFiresOnceAndRestsBeforeItCanAgain) {
  Released g(game::kStage2);
  g.root().set("yahoo", 1);
  Ref tt = g.at("tt"), trigger = g.at("pressTrigger");
  EXPECT_FALSE(g.at("tt.ttt").valid()) << "no plate on frame 1";
  hoverCentredOn(g, 380, 380);
  std::vector<int> fired;
  for (int i = 1; i <= 240; ++i) {
    const bool idle = tt.currentFrame() == 1 && !tt.isPlaying();
    g.step();
    if (idle && tt.isPlaying()) fired.push_back(i);
    if (tt.currentFrame() == 1) {
      EXPECT_FALSE(g.at("tt.ttt").valid());
    }
    if (tt.currentFrame() == 9) {
      EXPECT_NEAR(g.boxOf("tt.ttt").ymax, 427, 2) << "on the floor";
      EXPECT_TRUE(g.at("offf").isPlaying());
    }
    if (trigger.currentFrame() > 1) {
      EXPECT_FALSE(shown(g, "pressTrigger"));
    }
  }
  ASSERT_EQ(fired.size(), 4u);
  for (size_t k = 1; k < fired.size(); ++k) EXPECT_EQ(fired[k] - fired[k - 1], 77);
  EXPECT_EQ(sounds(g, "press"), 4) << "one a slam";
  rt::Rect plate = g.boxOf("tt.ttt");
  EXPECT_NEAR(plate.xmin, 350, 2);
  EXPECT_NEAR(plate.xmax, 412, 2);
}

// The cannon fires every 110 frames from its release; 29 frames after, the
// drop falls where the hero stood then, whatever he does next, and hurts
// only while it falls.
TEST(Hazards, CannonLoopsAndTheDropKeepsItsLaunchX) {
  Released g(game::kStage4);
  g.root().set("yahoo", 1);
  Ref loop = g.at("top1.top2"), shell = g.at("tesk"), drop = g.at("zurdo");
  ASSERT_TRUE(loop.isPlaying()) << "the release plays it";
  std::vector<int> fired;
  int launches = 0;
  for (int i = 1; i <= 340; ++i) {
    const int before = shell.currentFrame();
    if (i % 40 == 0) g.hover(100 + i % 300, g.hero().y());
    g.step();
    if (before == 1 && shell.currentFrame() == 2) {
      fired.push_back(i);
      EXPECT_EQ(loop.currentFrame(), 56) << "fired on its frame 55";
      EXPECT_TRUE(g.at("nish").isPlaying());
    }
    if (shell.currentFrame() == 30) {
      ++launches;
      const double launchX = g.hero().x();
      EXPECT_DOUBLE_EQ(drop.x(), launchX);
      g.hover(launchX > 300 ? 120 : 450, g.hero().y());  // he runs
      double lastY = 0;
      for (int f = 2; f <= 30; ++f) {
        g.step();
        ++i;
        ASSERT_EQ(drop.currentFrame(), f);
        EXPECT_DOUBLE_EQ(drop.x(), launchX);
        ASSERT_TRUE(g.at("zurdo.zurdo2").valid());
        const double y = g.at("zurdo.zurdo2").y();
        if (f > 2) {
          EXPECT_NEAR(y - lastY, 22.7, 1e-6) << "frame " << f;
        }
        lastY = y;
      }
      EXPECT_NEAR(g.boxOf("zurdo.zurdo2").ymax, 427, 2) << "down on the floor at frame 30";
      g.step();
      ++i;
      EXPECT_EQ(drop.currentFrame(), 31);
      EXPECT_FALSE(g.at("zurdo.zurdo2").valid());
    }
  }
  ASSERT_EQ(fired.size(), 3u);
  // Frame 112's goto acts at once, so 112 itself is never shown.
  EXPECT_EQ(fired[1] - fired[0], 110);
  EXPECT_EQ(fired[2] - fired[1], 110);
  EXPECT_EQ(launches, 3);
  EXPECT_EQ(sounds(g, "drop"), 3);
}

// The turret rides between y 0 and 400 at 2.5 px a frame, turning only
// strictly beyond either end.
TEST(Hazards, TurretTurnsOnlyStrictlyBeyondItsEnds) {
  struct Case {
    double y, up, down;
    double y1, up1, down1;
  };
  const Case cases[] = {
      {2.5, 2.5, 0, 0, 2.5, 0},      // at 0 exactly: still rising
      {2, 2.5, 0, -0.5, 0, 2.5},     // beyond: turned
      {397.5, 0, 2.5, 400, 0, 2.5},  // at 400 exactly: still sinking
      {398, 0, 2.5, 400.5, 2.5, 0},  // beyond: turned
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    Released g(game::kStage5);
    Ref ena = g.at("ena");
    ena.setY(c.y);
    g.root().set("sorat", c.up);
    g.root().set("sorat2", c.down);
    g.step();
    EXPECT_DOUBLE_EQ(ena.y(), c.y1);
    EXPECT_EQ(g.num("sorat"), c.up1);
    EXPECT_EQ(g.num("sorat2"), c.down1);
  }
}

// A hero on the tripwire sets the turret firing: glow on 27 to 30, beam on
// 31 to 35 with its sound, back to idle on 49. The line is dead meanwhile
// and armed again only on the turret's frame 1.
TEST(Hazards, TurretFiresOnTheLineAndReArmsOnlyBackOnFrameOne) {
  Released g(game::kStage5);
  g.root().set("yahoo", 1);
  g.root().set("sorat", 0);
  g.root().set("sorat2", 0);
  Ref ena = g.at("ena");
  ena.setY(200);
  g.step();
  rt::Rect line = g.boxOf("ena.wire");
  EXPECT_NEAR(line.xmax - line.xmin, 527, 1e-6);
  EXPECT_NEAR(line.ymin, 200 + 27.8, 1e-6);
  EXPECT_NEAR(line.xmax, ena.x() - 4, 1e-6);
  // Above the line the turret stays idle.
  hoverCentredOn(g, 300, line.ymin - 60);
  g.step(5);
  EXPECT_EQ(ena.currentFrame(), 1);
  hoverCentredOn(g, 300, line.ymin);
  std::vector<int> firedAt;
  for (int i = 1; i <= 110; ++i) {
    const int before = ena.currentFrame();
    g.step();
    if (before == 1 && ena.currentFrame() == 2) firedAt.push_back(i);
    if (ena.currentFrame() != 2) continue;
    Ref beam = g.at("ena.farema");
    const int f = beam.currentFrame();
    EXPECT_EQ(shown(g, "ena.farema"), f >= 27 && f <= 35) << "frame " << f;
    EXPECT_FALSE(g.at("ena.wire").valid()) << "no line while it fires";
    if (f == 31) {
      rt::Rect b = g.boxOf("ena.farema");
      EXPECT_GT(b.xmax - b.xmin, 400);
      EXPECT_LT(b.xmax, ena.x());
      EXPECT_NEAR(b.ymin, ena.y() - 240, 15);
      EXPECT_NEAR(b.ymax, ena.y() + 290, 15);
    }
  }
  ASSERT_EQ(firedAt.size(), 3u);
  EXPECT_EQ(firedAt[1] - firedAt[0], 49) << "48 frames firing, then armed again on frame 1";
  EXPECT_EQ(firedAt[2] - firedAt[1], 49);
  EXPECT_EQ(sounds(g, "beam"), 2);
}

// Each cloud drifts left at its pace; at or beyond -200 it comes back at
// 550 at a new random height in its own range.
TEST(Hazards, CloudsDriftAndComeBackAtANewRandomHeight) {
  struct Case {
    int frame;
    const char* cloud;
    double step, lowest;
    int heights;
  };
  const Case cases[] = {
      {game::kStage1, "nearCloud", 3, 150, 300},
      {game::kStage1, "farCloud", 2, 100, 200},
      {game::kStage6, "nearCloud", 3, 150, 300},
      {game::kStage6, "farCloud", 2, 100, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cloud) + " on frame " + std::to_string(c.frame));
    Released g(c.frame);
    Ref cloud = g.at(c.cloud);
    cloud.setX(300);
    g.step();
    EXPECT_DOUBLE_EQ(cloud.x(), 300 - c.step);
    // Just short of -200 it only drifts.
    cloud.setX(-199 + c.step);
    const double y0 = cloud.y();
    g.step();
    EXPECT_DOUBLE_EQ(cloud.x(), -199);
    EXPECT_EQ(cloud.y(), y0);
    std::set<double> heights;
    for (int k = 0; k < 6; ++k) {
      cloud.setX(-200 + c.step);
      g.step();
      EXPECT_EQ(cloud.x(), 550);
      const double y = cloud.y();
      EXPECT_GE(y, c.lowest);
      EXPECT_LT(y, c.lowest + c.heights);
      EXPECT_EQ(y, std::floor(y));
      heights.insert(y);
    }
    EXPECT_GT(heights.size(), 1u) << "drawn anew each time";
  }
}

}  // namespace
