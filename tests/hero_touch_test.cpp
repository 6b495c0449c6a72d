// The way-out tests at the end of the hero's update: portal, rocket, sleep.
// The clips they touch belong to other parts of the game, so each case
// puts a small stand-in under the expected name next to the hero.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/game.h"

namespace {

using rt::Ref;

// Small stand-ins for the clips that the stage-clear, flight and final
// stage bring; the hero's touches only need their names and boxes.
void standIns(rt::Library& lib) {
  lib.drawing("test.box", "", rt::Rect::of(-16, 16, -16, 16));
  auto stand = [&](const char* name, int frames, bool zone) {
    rt::Symbol& s = lib.clip(name, frames);
    s.script(1, [](Ref self) { self.stop(); });
    s.place({.depth = 1, .name = zone ? "mame" : "", .symbol = "test.box", .last = zone ? frames : 1});
    lib.linkage(name, name);
  };
  stand("test.exit", 86, true);  // the portal; its zone is `mame`
  stand("test.rocket", 2, false);
  stand("test.takeoff", 137, false);
  stand("test.sleep", 2, false);
  stand("test.ending", 10, false);
}

struct Game : testsupport::Game {
  Game() : testsupport::Game(standIns) {}
  void enter(int frame) {
    root().gotoAndStop(frame);
    p->step();
    root().find("akh").gotoAndStop(2);
    for (int i = 0; i < 60 && !hero().get("jump").isUndefined(); ++i) p->step();
  }
  // A stand-in under `name`, replacing whatever the stage placed there.
  Ref put(const char* linkage, const char* name, double x, double y, int depth) {
    root().find(name).remove();
    Ref c = root().attach(linkage, name, depth);
    c.setX(x);
    c.setY(y);
    return c;
  }
};

TEST(HeroTouch, PortalHoldsHimOnce) {
  Game g;
  g.enter(4);
  Ref exit = g.put("test.exit", "exit", 400, 380, 7001);
  g.p->step();
  EXPECT_EQ(exit.currentFrame(), 1) << "far from him: nothing";
  exit.setX(g.hero().x());
  g.p->step();
  EXPECT_EQ(exit.currentFrame(), 50);
  EXPECT_TRUE(exit.isPlaying());
  EXPECT_DOUBLE_EQ(g.root().num("poyan"), 1);
  EXPECT_EQ(g.root().find("akh").currentFrame(), 1);
  g.p->step();
  EXPECT_EQ(g.hero().currentFrame(), 4) << "held from the next frame";
  EXPECT_FALSE(g.hero().get("_visible").truthy());
}

TEST(HeroTouch, RocketNeedsBoro) {
  Game g;
  g.enter(14);
  Ref takeoff = g.put("test.takeoff", "mc", -300, -300, 7002);
  Ref rocket = g.put("test.rocket", "moshak", g.hero().x(), g.hero().y(), 7003);
  g.root().set("boro", 0);
  g.p->step();
  EXPECT_EQ(rocket.currentFrame(), 1);
  EXPECT_FALSE(takeoff.isPlaying());
  EXPECT_DOUBLE_EQ(g.root().num("poyan"), 0);
  g.root().set("boro", 1);
  g.p->step();
  EXPECT_EQ(rocket.currentFrame(), 2);
  EXPECT_TRUE(takeoff.isPlaying()) << "the main timeline's take-off clip, not his gun holder";
  EXPECT_DOUBLE_EQ(g.root().num("poyan"), 1);
  EXPECT_EQ(g.root().find("akh").currentFrame(), 1);
}

TEST(HeroTouch, SleepStopsTheSoundsAndPlaysTheEnding) {
  Game g;
  g.enter(17);
  Ref ending = g.put("test.ending", "hhhh", -300, -300, 7004);
  Ref sleep = g.put("test.sleep", "sleep", g.hero().x(), g.hero().y(), 7005);
  g.trace.clear();
  g.p->step();
  EXPECT_EQ(sleep.currentFrame(), 2);
  EXPECT_TRUE(ending.isPlaying());
  EXPECT_NE(std::find(g.trace.begin(), g.trace.end(), "sound stopall"), g.trace.end());
  // Only stage 7 has this test.
  Game other;
  other.enter(4);
  Ref s2 = other.put("test.sleep", "sleep", other.hero().x(), other.hero().y(), 7005);
  other.p->step();
  EXPECT_EQ(s2.currentFrame(), 1);
}

}  // namespace
