// The hero against the real stage frames: landings, side stops, head
// bumps, walking off, the stand-pose bob, pushers, and where everything
// sits. Driven in process over the whole game library.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "player/hero.h"
#include "runtime/keycodes.h"
#include "tests/support/game.h"

namespace {

using rt::Ref;
using testsupport::Game;
using namespace rt::key;

// Released on a stage and standing on its ground after the drop.
struct Landed : Game {
  explicit Landed(int frame) { ready(frame); }
};

// The platforms of a frame: every clip with a block's landing flag.
std::vector<Ref> blocksOf(const Game& g) {
  std::vector<Ref> out;
  for (auto& [k, c] : g.root().raw()->children) {
    Ref r(c);
    if (r.has("activated")) out.push_back(r);
  }
  return out;
}

// --- where the blocks and the hero sit ---------------------------------------------

// The platforms each stage has, by their boxes.
TEST(HeroRoster, EachStageHasItsPlatforms) {
  struct Case {
    int frame;
    std::vector<std::vector<double>> boxes;  // x0, x1, y0, y1
  };
  const std::vector<double> ground = {-84.6, 802.0, 426.9, 476.2};
  const Case cases[] = {
      {4, {ground, {348.5, 609.1, 360.9, 403.5}}},
      {6, {ground, {346.6, 472.1, 286.1, 301.7}}},
      {8, {ground, {212.6, 338.0, 295.0, 310.6}}},
      {10, {ground, {18.0, 143.5, 312.9, 328.6}, {349.5, 475.0, 367.9, 383.5}}},
      {12, {ground, {219.0, 344.5, 301.9, 317.5}}},
      {14, {{-294.4, 592.2, 418.9, 468.2}}},
      {17, {ground, {18.1, 220.1, 342.6, 417.6}}},
  };
  for (const Case& c : cases) {
    Game g;
    g.enter(c.frame);
    std::vector<Ref> blocks = blocksOf(g);
    EXPECT_EQ(blocks.size(), c.boxes.size()) << "frame " << c.frame;
    for (const auto& want : c.boxes) {
      bool found = false;
      for (const Ref& b : blocks) {
        rt::Rect r = b.bounds(g.root());
        found = found || (std::fabs(r.xmin - want[0]) < 1e-6 && std::fabs(r.xmax - want[1]) < 1e-6 &&
                          std::fabs(r.ymin - want[2]) < 1e-6 && std::fabs(r.ymax - want[3]) < 1e-6);
      }
      EXPECT_TRUE(found) << "frame " << c.frame << " block " << want[0] << ".." << want[1];
    }
    Ref laser = g.at("laser");
    ASSERT_TRUE(laser.valid()) << c.frame;
    EXPECT_DOUBLE_EQ(laser.x(), 569.5);
    EXPECT_DOUBLE_EQ(laser.y(), 486.6);
    EXPECT_TRUE(g.at("akh").valid());
  }
}

// The instance names scripts and tests reach for.
TEST(HeroRoster, NamedPlatformsAndBarriers) {
  const std::pair<int, const char*> named[] = {{6, "zer"}, {6, "nn"},   {8, "nn"},    {10, "nn"},
                                               {12, "nn"}, {17, "vax"}, {17, "ohyes"}};
  for (auto [frame, name] : named) {
    Game g;
    g.enter(frame);
    EXPECT_TRUE(g.at(name).valid()) << name << " on frame " << frame;
  }
}

// Whatever its box, a platform catches a hero dropped over it: he ends on
// its top and stays there, his feet a few pixels inside it.
TEST(HeroRoster, DroppedOverEachPlatformHeLandsOnIt) {
  for (int frame : {4, 6, 8, 10, 12, 14, 17}) {
    Game probe;
    probe.enter(frame);
    size_t count = blocksOf(probe).size();
    for (size_t i = 0; i < count; ++i) {
      // Past the stage's opening, with no platform remembering him.
      Game g;
      g.enter(frame);
      g.step(200);
      g.release();
      for (Ref& b : blocksOf(g)) b.set("activated", false);
      Ref block = blocksOf(g)[i];
      if (rt::foldCase(block.get("_name").str()) == "vax") continue;  // throws him up instead
      rt::Rect b = block.bounds(g.root());
      // Over the part of it that lies on the stage, clear of the edges.
      double x = (std::max(b.xmin, 60.0) + std::min(b.xmax, 490.0)) / 2;
      g.drop(x, b.ymin - 120, 0);
      ASSERT_GT(g.land(30), 0) << "frame " << frame << " block at " << b.xmin;
      g.step(2);
      EXPECT_TRUE(g.hero().get("jump").isUndefined()) << "frame " << frame << " block at " << b.xmin;
      EXPECT_GE(g.box().ymax, b.ymin) << "frame " << frame << " block at " << b.xmin;
      EXPECT_LE(g.box().ymax, b.ymin + 7) << "frame " << frame << " block at " << b.xmin;
    }
  }
}

TEST(HeroRoster, PoseBoxesAtThePlacedScale) {
  struct Case {
    const char* pose;
    hero::PoseBox box;
    double xscale;
  };
  const Case cases[] = {
      {"stand", hero::kStandBox, 89}, {"walk", hero::kWalkBox, 89},   {"jump", hero::kJumpBox, 89},
      {"ozaka", hero::kJumpBox, 89},  {"stand", hero::kStandBox, 90}, {"stand", {-55, 35, -56.87, 48.13}, -90},
  };
  for (const Case& c : cases) {
    Game g;
    g.enter(4);
    Ref h = g.hero();
    h.set("_xscale", c.xscale);
    h.gotoAndStop(c.pose);
    double k = std::fabs(c.xscale) / 89;
    rt::Rect b = g.box();
    EXPECT_NEAR(b.xmin - h.x(), c.box.x0 * k, 1e-9) << c.pose << " " << c.xscale;
    EXPECT_NEAR(b.xmax - h.x(), c.box.x1 * k, 1e-9) << c.pose << " " << c.xscale;
    EXPECT_NEAR(b.ymin - h.y(), c.box.y0, 1e-9) << c.pose;
    EXPECT_NEAR(b.ymax - h.y(), c.box.y1, 1e-9) << c.pose;
    // Rounded, the boxes are the whole-pixel ones.
    std::string pose = c.pose;
    EXPECT_EQ(std::lround(c.box.y0), pose == "stand" ? -57 : pose == "walk" ? -32 : -36);
  }
  Game g;
  g.enter(4);
  g.hero().gotoAndStop("dead");
  EXPECT_TRUE(g.box().empty);
}

// The hurt box covers only the middle of the figure, and only in the poses
// that can be hurt.
TEST(HeroRoster, HurtBoxInEachPose) {
  struct Case {
    const char* pose;
    bool present;
    double x0, y0;
  };
  const Case cases[] = {{"stand", true, -10.6, -26.0},
                        {"walk", true, -10.0, -19.8},
                        {"jump", true, -10.0, -26.9},
                        {"ozaka", false, 0, 0},
                        {"dead", false, 0, 0}};
  for (const Case& c : cases) {
    Game g;
    g.enter(4);
    Ref h = g.hero();
    h.gotoAndStop(c.pose);
    Ref u = h.find("unzarbe");
    ASSERT_EQ(u.valid(), c.present) << c.pose;
    if (!c.present) continue;
    rt::Rect b = u.bounds(g.root());
    EXPECT_NEAR(b.xmin - h.x(), c.x0, 1e-9) << c.pose;
    EXPECT_NEAR(b.ymin - h.y(), c.y0, 1e-9) << c.pose;
    EXPECT_NEAR(b.width(), 23.35 * 1.167 * 0.89, 1e-9) << c.pose;
    EXPECT_NEAR(b.height(), 46.45 * 1.239 * 0.948, 1e-9) << c.pose;
  }
}

// --- the block rules, case by case ---------------------------------------------------

TEST(HeroBlocks, DropAtStartLandsOnTheGroundInTheJumpPose) {
  Game g;
  g.enter(4);
  g.step();
  g.release();
  int frames = g.land();
  // 1 + 2 + ... : the first frame after release already falls 1 px.
  EXPECT_EQ(frames, 13);
  EXPECT_EQ(g.hero().currentFrame(), 3);
  EXPECT_NEAR(g.box().ymax, 426.9 + 6.35, 1e-9) << "snap leaves the jump pose 6.35 px inside";
  EXPECT_EQ(g.hero().get("fall").truthy(), false);
  g.step();
  EXPECT_EQ(g.hero().currentFrame(), 1);
  EXPECT_NEAR(g.box().ymax, 426.9 + 6.13, 1e-9);
}

// A 54 px fall onto the 16 px platform of stage 2 lands whatever the phase
// of the steps against the platform's top.
TEST(HeroBlocks, FullSpeedFallNeverPassesAThinPlatform) {
  for (int offset = 0; offset < 54; offset += 3) {
    Game g;
    g.enter(6);
    g.step();
    g.release();
    g.drop(410, -200 + offset, 54);
    int frames = g.land(40);
    ASSERT_GT(frames, 0) << offset;
    EXPECT_NEAR(g.hero().y(), 286.1 - 42, 1e-9) << "landed on nn, offset " << offset;
  }
}

TEST(HeroBlocks, FallIsCappedAt54WithoutABlock) {
  Game g;
  g.ready(4);
  g.hero().setX(1000);  // beyond every block and wall: the ground lets go
  double last = g.hero().y();
  std::vector<double> steps;
  for (int i = 0; i < 60; ++i) {
    g.step();
    steps.push_back(g.hero().y() - last);
    last = g.hero().y();
  }
  EXPECT_DOUBLE_EQ(steps[0], 0) << "the frame the ground lets go";
  EXPECT_DOUBLE_EQ(steps[1], 1);
  EXPECT_DOUBLE_EQ(steps[53], 53);
  for (int i = 54; i < 60; ++i) EXPECT_DOUBLE_EQ(steps[i], 54) << i;
}

TEST(HeroBlocks, WalkingIntoAPlatformSideIsHeld) {
  for (double speed : {6.0, 12.0}) {
    Game g;
    g.ready(6);
    // Level with stage 2's platform (346.6..472.1 x 286.1..301.7), to its left.
    g.hover(250, 290);
    g.hero().set("speed", speed);
    g.p->keyDown(kRight);
    g.step(20);
    double held = g.hero().x();
    g.step(10);
    EXPECT_DOUBLE_EQ(g.hero().x(), held) << speed;
    double right = g.box().xmax;
    EXPECT_LT(right, 346.6) << speed;
    EXPECT_GE(right + speed, 346.6) << "one more step would enter it, speed " << speed;
    g.p->keyUp(kRight);
    // From the right side, the same.
    g.hover(520, 290);
    g.p->keyDown(kLeft);
    g.step(20);
    held = g.hero().x();
    g.step(10);
    EXPECT_DOUBLE_EQ(g.hero().x(), held) << speed;
    EXPECT_GT(g.box().xmin, 472.1);
    EXPECT_LE(g.box().xmin - speed, 472.1);
  }
}

TEST(HeroBlocks, HeadBumpTurnsTheRiseIntoTheSameFall) {
  Landed g(6);
  g.hero().setX(410);  // under stage 2's platform
  g.step();
  double ground = g.hero().y();
  g.p->keyDown(kUp);
  double lastY = ground;
  double lastRise = 0;
  bool bumped = false;
  for (int i = 0; i < 40 && !bumped; ++i) {
    g.step();
    double rise = lastY - g.hero().y();
    lastY = g.hero().y();
    if (g.box().ymin <= 301.7) {
      bumped = true;
      EXPECT_DOUBLE_EQ(g.hero().num("jump"), -rise) << "the speed he rose with, downward";
      EXPECT_LT(rise, lastRise);
      g.step();
      EXPECT_DOUBLE_EQ(lastY - g.hero().y(), -(rise + 1)) << "falls from the next frame";
    }
    lastRise = rise;
  }
  EXPECT_TRUE(bumped);
  g.p->keyUp(kUp);
  EXPECT_GT(g.land(), 0);
  EXPECT_NEAR(g.hero().y(), ground, 1e-9) << "back on the ground he left";
}

TEST(HeroBlocks, WalkingOffAnEdgeDropsHimInTheWalkPose) {
  Game g;
  g.ready(6);
  g.drop(420, 200, 1);
  g.step(12);
  // On nn; the ground he came from lets go of him (its walk-off rule) and
  // nn lands him again. Walking, he settles in the walk pose.
  g.p->keyDown(kLeft);
  for (int i = 0; i < 10 && !g.hero().get("jump").isUndefined(); ++i) g.step();
  ASSERT_TRUE(g.hero().get("jump").isUndefined());
  EXPECT_NEAR(g.box().ymax, 286.1 + 4.82, 1e-9) << "walk-pose snap on nn";
  int frames = 0;
  while (g.hero().get("jump").isUndefined() && frames < 40) {
    g.step();
    ++frames;
  }
  ASSERT_LT(frames, 40);
  EXPECT_DOUBLE_EQ(g.hero().num("jump"), 0);
  EXPECT_FALSE(g.hero().get("fall").truthy());
  EXPECT_LT(g.box().xmax, 346.6) << "off the platform's left end";
  // Up does nothing in this fall; he keeps the walk pose down to the ground.
  g.p->keyDown(kUp);
  for (int i = 0; i < 30; ++i) {
    g.step();
    if (g.hero().get("jump").isUndefined()) break;
    EXPECT_EQ(g.hero().currentFrame(), 2) << i;
    EXPECT_LE(g.hero().num("jump"), 0) << i;
  }
  EXPECT_TRUE(g.hero().get("jump").isUndefined());
  EXPECT_NEAR(g.box().ymax, 426.9 + 4.82, 1e-9) << "walk-pose snap";
}

// A landing made in the stand pose leaves him 4.37 px above the top: the
// walk-off rule lets go, he drops 1 px, then 2 px and is landed again.
TEST(HeroBlocks, StandPoseSnapBobs) {
  Game g;
  g.enter(4);
  g.step();
  g.release();
  g.step();
  g.hero().set("fall", false);
  g.step();  // the stand pose, falling slowly from the start
  ASSERT_EQ(g.hero().currentFrame(), 1);
  // The walk-off rule gives him a `jump` in the very frame he lands, so
  // look for the frame whose end position is the snap.
  const double top = 426.9 - 105.0 / 2;
  for (int i = 0; i < 40 && std::fabs(g.hero().y() - top) > 1e-9; ++i) g.step();
  EXPECT_NEAR(g.hero().y(), top, 1e-9);
  EXPECT_NEAR(g.box().ymax, 426.9 - 4.37, 1e-9);
  EXPECT_DOUBLE_EQ(g.hero().num("jump"), 0) << "let go in the same frame";
  std::vector<double> ys, recorded;
  for (int i = 0; i < 6; ++i) {
    g.step();
    ys.push_back(g.hero().y() - top);
    recorded.push_back(g.hero().num("ymax") - 426.9);
  }
  const std::vector<double> wantY = {1, 0, 1, 0, 1, 0};
  const std::vector<double> wantRecorded = {-4.37, -3.37, -4.37, -3.37, -4.37, -3.37};
  for (size_t i = 0; i < ys.size(); ++i) {
    EXPECT_NEAR(ys[i], wantY[i], 1e-9) << i;
    EXPECT_NEAR(recorded[i], wantRecorded[i], 1e-9) << i;
  }
}

TEST(HeroBlocks, PushersMove17PerFrame) {
  struct Case {
    const char* what;
    int frame;
    double x, y;  // where he stands (his _y on the ground is 384.9)
    double perFrame;
  };
  const Case cases[] = {
      {"stage 1 low wall", 4, 360, 384.9, -17},       {"stage 4 left low wall", 10, 365, 384.9, -17},
      {"stage 4 right low wall", 10, 455, 384.9, 17}, {"right stage edge", 6, 600, 384.9, -17},
      {"left stage edge", 6, -40, 384.9, 17},
  };
  for (const Case& c : cases) {
    Game g;
    g.enter(c.frame);
    g.step();
    g.release();
    g.step();
    g.hover(c.x, c.y);
    g.step();
    double x0 = g.hero().x();
    g.step();
    EXPECT_DOUBLE_EQ(g.hero().x() - x0, c.perFrame) << c.what;
  }
}

TEST(HeroBlocks, WalkingIntoTheEdgeWallBouncesBack11) {
  Landed g(6);
  g.hero().setX(480);
  g.p->keyDown(kRight);
  double x = g.hero().x();
  bool pushed = false;
  for (int i = 0; i < 40; ++i) {
    g.step();
    double dx = g.hero().x() - x;
    x = g.hero().x();
    if (dx < 0) {
      EXPECT_DOUBLE_EQ(dx, -11);
      pushed = true;
    }
  }
  EXPECT_TRUE(pushed);
  EXPECT_LT(g.box().xmax, 578 + 6 + 1);
}

TEST(HeroBlocks, AboveAWallsTopHeIsNotPushed) {
  Game g;
  g.enter(6);
  g.step();
  g.release();
  g.step();
  g.hover(600, 243.1 - 48.35 - 1);  // his jump-pose box just above the wall
  g.hero().set("fall", true);
  g.step(2);
  EXPECT_DOUBLE_EQ(g.hero().x(), 600);
}

// Stage 3's platform runs its rules before the hero, so it lands him one
// frame later than a block that runs after him would, from the same fall.
TEST(HeroBlocks, EarlyBlockActsOnThePreviousMove) {
  auto framesToLand = [](int frame, double top) {
    Game g;
    g.enter(frame);
    g.step();
    g.release();
    g.step();
    g.drop(280, top - 150, 10);
    return g.land(60);
  };
  int late = framesToLand(12, 301.9);  // stage 5's nn: after the hero
  int early = framesToLand(8, 295.0);  // stage 3's nn: before him
  ASSERT_GT(late, 0);
  EXPECT_EQ(early, late + 1);
}

// On stage 7 the barrier holds him at the start until the spring is used.
TEST(HeroBlocks, SpringThrowsHim128AndOpensTheBarrier) {
  Game g;
  g.enter(17);
  g.step();
  g.release();
  g.p->keyDown(kRight);
  g.step(8);
  EXPECT_LT(g.box().xmax, 185.2 + 6) << "the barrier keeps him left";
  g.p->keyUp(kRight);
  // Onto the pad: watch for the throw.
  double lowest = 1e9, highest = 1e9;
  bool thrown = false;
  for (int i = 0; i < 80; ++i) {
    g.step();
    if (!thrown && g.hero().num("jump") == 16.5) {
      thrown = true;
      lowest = g.hero().y();  // landed on the pad and thrown in one frame
    }
    if (thrown) highest = std::min(highest, g.hero().y());
    if (thrown && g.hero().get("jump").isUndefined()) break;
  }
  ASSERT_TRUE(thrown);
  EXPECT_NEAR(lowest - highest, 128, 1e-9);
  EXPECT_EQ(g.root().find("vax").currentFrame(), 2);
  EXPECT_EQ(g.root().find("ohyes").currentFrame(), 2);
  EXPECT_TRUE(g.root().find("vax").bounds(g.root()).empty);
  // Back on the ground he stands still: the spent pad no longer lets go of
  // him with its walk-off rule.
  for (int i = 0; i < 40 && !g.hero().get("jump").isUndefined(); ++i) g.step();
  double y = g.hero().y();
  g.step(4);
  EXPECT_DOUBLE_EQ(g.hero().y(), y);
  EXPECT_TRUE(g.hero().get("jump").isUndefined());
  // Now the way right is open.
  g.p->keyDown(kRight);
  g.step(30);
  EXPECT_GT(g.box().xmin, 233.2);
}

}  // namespace
