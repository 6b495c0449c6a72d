// The helmet gun: when a shot goes out, the bullet's flight and re-arm, the
// ammunition sign and the space-bar trigger.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "runtime/keycodes.h"
#include "tests/support/game.h"

namespace {

using rt::Ref;

using namespace rt::key;

// Entered on a stage, released, landed and standing.
struct Game : testsupport::Game {
  explicit Game(int frame) {
    ready(frame);
    EXPECT_EQ(hero().currentFrame(), 1) << "standing";
  }
  Ref bullet() const { return root().find("laser1"); }
};

TEST(HeroWeapon, FiresOnlyWhenEveryConditionHolds) {
  struct Case {
    const char* what;
    std::function<void(Game&)> setup;
    bool fires;
  };
  const Case cases[] = {
      {"standing, armed, with ammunition", [](Game&) {}, true},
      {"walking", [](Game& g) { g.p->keyDown(kRight); }, false},
      {"jumping", [](Game& g) { g.p->keyDown(kUp); }, false},
      {"no ammunition", [](Game& g) { g.root().set("shoot", 0); }, false},
      {"a hurt running", [](Game& g) { g.root().set("n4", 1); }, false},
      {"a shot out", [](Game& g) { g.root().set("amin", 0); }, false},
      {"counter past the limit", [](Game& g) { g.hero().find("mc").set("laserCounter", 2); }, false},
      {"held",
       [](Game& g) {
         g.root().set("poyan", 1);
         g.root().find("akh").gotoAndStop(1);
       },
       false},
  };
  for (const Case& c : cases) {
    Game g(4);
    double shoot = g.root().num("shoot");
    c.setup(g);
    // The pose (or the hold) is taken in this frame: the gun holder runs
    // before the hero's update, so a space bar pressed together with a
    // walk key still fires once from the stand pose.
    g.step();
    g.p->keyDown(kSpace);
    g.step(2);
    EXPECT_EQ(g.bullet().valid(), c.fires) << c.what;
    if (c.fires) {
      EXPECT_DOUBLE_EQ(g.root().num("shoot"), shoot - 1) << c.what;
      EXPECT_DOUBLE_EQ(g.root().num("amin"), 0) << c.what;
      EXPECT_EQ(g.hero().find("mc.as0.as2.asxx").currentFrame(), 23) << "recoil plays, " << c.what;
    } else if (std::string(c.what) != "no ammunition") {
      EXPECT_DOUBLE_EQ(g.root().num("shoot"), shoot) << c.what;
    }
  }
}

TEST(HeroWeapon, BulletLeavesTheTopAndReArms) {
  struct Case {
    int frame;
    double speedbb;  // 0: the stage's own
    int moves;       // moves until it is gone, starting at y 300
  };
  // At 15 px the bullet reaches y 0 on its 20th move and is gone on its 21st.
  for (const Case& c : {Case{4, 0, 18}, Case{6, 24, 13}, Case{6, 15, 21}}) {
    Game g(c.frame);
    if (c.speedbb > 0) g.root().set("speedbb", c.speedbb);
    g.hero().setY(330);  // bullets start 30 px above him
    g.p->keyDown(kSpace);
    g.step();
    g.p->keyUp(kSpace);
    ASSERT_TRUE(g.bullet().valid());
    EXPECT_DOUBLE_EQ(g.bullet().y(), 300);
    EXPECT_DOUBLE_EQ(g.bullet().x(), g.hero().x()) << "on his axis";
    int moves = 0;
    while (g.bullet().valid() && moves < 40) {
      g.step();
      ++moves;
      if (g.bullet().valid()) {
        EXPECT_DOUBLE_EQ(g.root().num("amin"), 0);
      }
    }
    EXPECT_EQ(moves, c.moves) << "frame " << c.frame << " speed " << c.speedbb;
    EXPECT_DOUBLE_EQ(g.root().num("amin"), 1);
    EXPECT_DOUBLE_EQ(g.root().num("fff"), 0);
    EXPECT_DOUBLE_EQ(g.hero().find("mc").num("laserCounter"), 1);
  }
}

TEST(HeroWeapon, HeldSpaceFiresOneBulletPerFlightWithoutPause) {
  Game g(4);
  g.root().set("shoot", 3);
  g.p->keyDown(kSpace);
  int shots = 0;
  Ref last;
  for (int i = 0; i < 120; ++i) {
    g.step();
    Ref b = g.bullet();
    if (b.valid() && !(b == last)) {
      ++shots;
      last = b;
      // A fresh bullet starts at his head, never two at once.
      EXPECT_DOUBLE_EQ(b.y(), g.hero().y() - 30) << i;
    }
  }
  EXPECT_EQ(shots, 3);
  EXPECT_DOUBLE_EQ(g.root().num("shoot"), 0) << "never below 0";
  EXPECT_FALSE(g.bullet().valid());
}

TEST(HeroWeapon, SpentBulletReArmsAtOnce) {
  Game g(4);
  g.p->keyDown(kSpace);
  g.step();
  g.p->keyUp(kSpace);
  ASSERT_TRUE(g.bullet().valid());
  g.step(2);
  g.bullet().gotoAndStop(3);  // what the hit list does on a strike
  EXPECT_FALSE(g.bullet().find("mm").valid());
  EXPECT_DOUBLE_EQ(g.root().num("amin"), 1);
  double y = g.bullet().y();
  g.step();
  EXPECT_LT(g.bullet().y(), y) << "a spent bullet keeps rising";
  EXPECT_DOUBLE_EQ(g.hero().find("mc").num("laserCounter"), 1);
  g.step();
  EXPECT_DOUBLE_EQ(g.hero().find("mc").num("laserCounter"), 0) << "counted down on every spent frame";
  g.p->keyDown(kSpace);
  g.step();
  ASSERT_TRUE(g.bullet().valid());
  EXPECT_EQ(g.bullet().currentFrame(), 1) << "the next shot replaces the spent one";
  EXPECT_TRUE(g.bullet().find("mm").valid());
}

// On stage 2, where an empty magazine alone does not end the stage.
TEST(HeroWeapon, SignShowsTheEmptyHolderOnceAmmunitionIsGone) {
  Game g(6);
  Ref tere = g.hero().find("tereo.tere");
  ASSERT_TRUE(tere.valid());
  EXPECT_EQ(tere.currentFrame(), 1);
  g.root().set("shoot", 0);
  g.step();
  EXPECT_EQ(tere.currentFrame(), 2);
  g.root().set("shoot", 20);
  g.step(3);
  EXPECT_EQ(tere.currentFrame(), 2) << "only a new pose brings the marks back";
  g.p->keyDown(kLeft);
  g.step();
  EXPECT_EQ(g.hero().find("tereo").valid(), false) << "the walking figure carries its own";
  g.p->keyUp(kLeft);
  g.step();
  EXPECT_EQ(g.hero().find("tereo.tere").currentFrame(), 1);
}

TEST(HeroWeapon, SpaceKeyKicksTheCollarOnlyWhileABulletRuns) {
  Game g(4);
  Ref as4 = g.hero().find("mc.as0.as2.as4");
  g.root().set("fff", 0);
  g.p->keyDown(kSpace);
  EXPECT_LT(as4.currentFrame(), 22);
  g.p->keyUp(kSpace);
  g.root().set("fff", 1);
  g.p->keyDown(kSpace);
  EXPECT_EQ(as4.currentFrame(), 22);
  g.p->keyDown(kLeft);  // other keys do nothing
}

}  // namespace
