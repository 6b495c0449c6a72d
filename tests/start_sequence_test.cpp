// A stage's opening: what the portal's freeze stops, what the resume gives
// back on each stage, the overlay's alphas frame by frame and the banner's
// run. The carriers belong to other parts of the game, so small stand-ins
// take their names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/game.h"

namespace {

using rt::Ref;

// Two frames, stopped on the first: play() shows on isPlaying().
void standIn(rt::Library& lib) {
  lib.clip("test.idle", 2).script(1, [](Ref self) { self.stop(); });
  lib.linkage("test.idle", "test.idle");
}

struct Game : testsupport::Game {
  Game() : testsupport::Game(standIn) {}
  // Enters a stage frame and puts a stand-in under each carrier name the
  // freeze and the resume write to.
  void enter(int frame) {
    root().gotoAndStop(frame);
    // The real carriers and the walls that steer them write these numbers
    // too; here only the start sequence may.
    std::vector<Ref> enemies;
    for (auto& [k, c] : root().raw()->children)
      if (c->sym->name.rfind("enemies.", 0) == 0) enemies.push_back(Ref(c));
    for (Ref& e : enemies) e.remove();
    int depth = 5000;  // clear of the game's own script depths
    for (const char* name : {"s", "k", "z", "top1", "mdm"}) root().attach("test.idle", name, depth++);
    at("top1").attach("test.idle", "top2", 1);
  }
};

// What the freeze writes and the resume may give back, in this order.
const char* const kPaths[] = {"s.speed", "k.speed", "gho1", "gho2", "m1", "m2", "sorat", "sorat2", "z.speedz"};
constexpr int kPathCount = 9;

TEST(StartSequence, FreezeStopsTheCarriersAndResumeGivesEachStageItsSpeeds) {
  struct Case {
    int frame;
    double after[kPathCount];  // s.speed k.speed gho1 gho2 m1 m2 sorat sorat2 z.speedz
    bool hazardCycle;          // stage 4's top1.top2 set going
  };
  const Case cases[] = {
      {4, {3, 0, 0, 0, 0, 0, 0, 0, 0}, false},      {6, {3, 0, 5, 3.5, 0, 0, 0, 0, 3}, false},
      {8, {0, 0, 3.5, 3.5, 5, 4, 0, 0, 0}, false},  {10, {3, 0, 3.5, 3.5, 5, 4, 0, 0, 0}, true},
      {12, {3, 0, 4, 3.5, 5, 4, 0, 2.5, 0}, false}, {14, {0, 3.5, 0, 0, 0, 0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stage frame " + std::to_string(c.frame));
    Game g;
    g.enter(c.frame);
    for (const char* path : kPaths) g.root().setPath(path, 9);
    const rt::Value mokhx = g.root().get("mokhx");  // a frog's drift: never frozen

    g.step(19);  // the portal's frame 20
    for (const char* path : kPaths) EXPECT_EQ(g.root().getPath(path).num(), 9) << path << " before the freeze";
    g.step();  // its frame 21
    for (const char* path : kPaths) EXPECT_EQ(g.root().getPath(path).num(), 0) << path << " at the freeze";
    EXPECT_TRUE(g.at("star").isPlaying());

    g.step(27);  // the frame before the resume
    EXPECT_EQ(g.root().get("poyan").num(), 1);
    for (const char* path : kPaths) EXPECT_EQ(g.root().getPath(path).num(), 0) << path << " while frozen";
    EXPECT_FALSE(g.at("dr").isPlaying());

    g.step();  // the 48th frame: the resume
    EXPECT_EQ(g.root().get("poyan").num(), 0);
    for (int i = 0; i < kPathCount; ++i)
      EXPECT_EQ(g.root().getPath(kPaths[i]).num(), c.after[i]) << kPaths[i] << " after the resume";
    EXPECT_TRUE(rt::equals(g.root().get("mokhx"), mokhx));
    EXPECT_EQ(g.at("top1.top2").isPlaying(), c.hazardCycle);
    EXPECT_FALSE(g.at("mdm").isPlaying());
    EXPECT_TRUE(g.at("dr").isPlaying()) << "the banner clip, whatever root number shares its name";
  }
}

TEST(StartSequence, FinalStageFreezesNothingAndStartsTheBossTimerAt136) {
  Game g;
  g.enter(17);
  for (const char* path : kPaths) g.root().setPath(path, 9);
  g.step(135);
  EXPECT_EQ(g.root().get("poyan").num(), 1);
  EXPECT_FALSE(g.at("mdm").isPlaying());
  EXPECT_TRUE(g.at("star").isPlaying());
  g.step();
  EXPECT_EQ(g.root().get("poyan").num(), 0);
  EXPECT_TRUE(g.at("mdm").isPlaying());
  EXPECT_TRUE(g.at("dr").isPlaying());
  EXPECT_FALSE(g.at("top1.top2").isPlaying());
  for (const char* path : kPaths) EXPECT_EQ(g.root().getPath(path).num(), 9) << path;
}

TEST(StartSequence, OverlayDimsThenFadesOutFrameByFrame) {
  for (int stage : {4, 17}) {
    SCOPED_TRACE("stage frame " + std::to_string(stage));
    const int last = stage == 17 ? 59 : 35;
    const int resume = stage == 17 ? 53 : 29;
    Game g;
    g.enter(stage);
    Ref star = g.at("star");
    EXPECT_FALSE(g.at("star.cover").valid()) << "frame 1 is empty";
    for (int i = 0; i < 200 && star.currentFrame() != 2; ++i) g.step();
    ASSERT_EQ(star.currentFrame(), 2);
    rt::Rect box = g.at("star.cover").bounds(g.root());
    EXPECT_EQ(box.xmin, 0);
    EXPECT_EQ(box.xmax, 550);
    EXPECT_EQ(box.ymin, 0);
    EXPECT_EQ(box.ymax, 450);
    std::vector<double> want(last + 1, 128);
    const double fade[] = {82, 51, 31, 18, 3, 3};
    for (int k = 0; k < 6; ++k) want[resume + 1 + k] = fade[k];
    for (int f = 2; f <= last; ++f) {
      ASSERT_EQ(star.currentFrame(), f);
      EXPECT_NEAR(g.at("star.cover").num("_alpha") * 255 / 100, want[f], 1e-9) << "star frame " << f;
      g.step();
    }
    EXPECT_EQ(star.currentFrame(), 1);
    EXPECT_FALSE(star.isPlaying());
    EXPECT_FALSE(g.at("star.cover").valid());
  }
}

TEST(StartSequence, BannerSlidesInAtTheStartAndAgainWhenPlayedOnceMore) {
  Game g;
  g.enter(4);
  g.step(48);
  Ref dr = g.at("dr");
  ASSERT_TRUE(dr.isPlaying());
  auto panel = [&] { return g.at("dr.panel").bounds(g.root()); };
  EXPECT_GE(panel().xmin, 550) << "beyond the right edge before it moves";

  g.step(7);  // dr frame 8: on its way in
  ASSERT_EQ(dr.currentFrame(), 8);
  EXPECT_NEAR(panel().xmin, 436 + 6 * 16.7, 1);
  EXPECT_FALSE(g.at("dr.line").valid()) << "no words while sliding in";

  g.step(7);  // frame 15: at rest, with its words
  rt::Rect box = panel();
  EXPECT_NEAR(box.xmin, 436, 0.5);
  EXPECT_NEAR(box.xmax, 555, 0.5);
  EXPECT_NEAR(box.ymin, 49, 0.5);
  EXPECT_NEAR(box.ymax, 115, 0.5);
  rt::Rect words = g.at("dr.line").bounds(g.root());
  EXPECT_NEAR(words.xmin, 191, 0.5);
  EXPECT_NEAR(words.xmax, 445, 0.5);
  EXPECT_NEAR(words.ymin, 57, 0.5);
  EXPECT_NEAR(words.ymax, 73, 0.5);
  EXPECT_EQ(g.at("dr.line").get("text").str(), "Start The Mission ! With caution");

  g.step(79);  // frame 94: still whole
  EXPECT_NEAR(g.at("dr.panel").num("_alpha"), 100, 1e-9);
  g.step();  // frame 95: fading by 12.5 of 256 a frame
  EXPECT_NEAR(g.at("dr.panel").num("_alpha"), 100 - 12.5 / 2.56, 1e-6);
  EXPECT_NEAR(g.at("dr.line").num("_alpha"), 100 - 12.5 / 2.56, 1e-6);
  EXPECT_GT(panel().xmin, 436);
  g.step(19);  // frame 114: gone and stopped
  EXPECT_EQ(dr.currentFrame(), 114);
  EXPECT_FALSE(dr.isPlaying());
  EXPECT_GE(panel().xmin, 550);
  EXPECT_FALSE(g.at("dr.line").valid());
  g.step(5);
  EXPECT_EQ(dr.currentFrame(), 114);

  dr.play();  // the key taken
  g.step(16);
  ASSERT_EQ(dr.currentFrame(), 130);
  EXPECT_NEAR(panel().xmin, 436, 0.5);
  EXPECT_EQ(g.at("dr.line").get("text").str(), "Mission Complete !  Will Done");
  g.step(51);  // past frame 180: wrapped to the first frame, stopped
  EXPECT_EQ(dr.currentFrame(), 1);
  EXPECT_FALSE(dr.isPlaying());
  EXPECT_FALSE(g.at("dr.line").valid());
}

TEST(StartSequence, PortalSitsAboveTheHerosStartOnEveryStage) {
  for (int stage : {4, 6, 8, 10, 12, 14, 17}) {
    SCOPED_TRACE("stage frame " + std::to_string(stage));
    Game g;
    g.enter(stage);
    EXPECT_NEAR(g.at("abc").x(), g.at("circle").x() + 3, 1e-9);
    EXPECT_NEAR(g.at("abc").y(), g.at("circle").y() - 45, 1e-9);
  }
  Game g;
  g.root().gotoAndStop(15);  // the flight has no hero and no opening
  EXPECT_FALSE(g.at("abc").valid());
  EXPECT_FALSE(g.at("star").valid());
}

TEST(StartSequence, AnEarlyReleaseIsNotUndoneByTheResume) {
  Game g;
  g.enter(4);
  g.step();
  g.at("akh").gotoAndStop(2);
  g.at("circle").set("speed", 12);  // as a pick-up would
  g.step(60);
  EXPECT_EQ(g.root().get("poyan").num(), 0);
  EXPECT_EQ(g.at("circle").num("speed"), 12);
  EXPECT_TRUE(g.at("circle").get("_visible").truthy());
}

}  // namespace
