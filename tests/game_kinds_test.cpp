// The kind registry and the placer, seen from the placed game: depths that
// follow the declared phases, a picture drawn apart for an instance that
// runs before the hero, and the path checks that catch a misspelt name.
#include <gtest/gtest.h>

#include <stdexcept>

#include "game/kind.h"
#include "game/names.h"
#include "tests/support/game.h"

namespace {

using rt::Ref;
using testsupport::Game;

int depthOf(const Ref& r) { return r.raw()->depth; }

// Per-frame handlers run from the top down, so what acts before the hero
// sits above him and what corrects him afterwards below.
TEST(Kinds, DepthsFollowThePhases) {
  Game g;
  g.enter(game::kStage7);
  const int hero = depthOf(g.hero());
  EXPECT_GT(depthOf(g.at("vax")), hero) << "the spring pad acts before his update";
  EXPECT_LT(depthOf(g.at("akh")), hero) << "the hold acts after it";
  EXPECT_LT(depthOf(g.at("ohyes")), depthOf(g.at("akh"))) << "the barrier pushes last";
  Game g2;
  g2.enter(game::kStage2);
  EXPECT_LT(depthOf(g2.at("zer")), depthOf(g2.at("akh"))) << "platforms correct him after his gear";
}

// Stage 3's platform runs before the hero, yet the player sees it below him:
// it carries its picture transparent, and the picture is drawn apart.
TEST(Kinds, APlatformRunningBeforeTheHeroIsDrawnBelowHim) {
  Game g;
  g.enter(game::kStage3);
  Ref nn = g.at("nn");
  ASSERT_TRUE(nn.valid());
  EXPECT_GT(depthOf(nn), depthOf(g.hero()));
  rt::Rect box = nn.bounds(g.root());
  for (auto& [k, c] : nn.raw()->children) EXPECT_EQ(c->tf.alpha, 0);
  int below = 0;
  for (auto& [k, c] : g.root().raw()->children) {
    Ref r(c);
    rt::Rect b = r.bounds(g.root());
    if (r == nn || b.empty || c->depth >= depthOf(g.hero())) continue;
    if (b.xmin == box.xmin && b.xmax == box.xmax && b.ymin == box.ymin && b.ymax == box.ymax) ++below;
  }
  EXPECT_EQ(below, 1) << "one picture of it under the hero";
}

TEST(Kinds, AnUnknownKindIsNamed) {
  try {
    game::kind("frogg");
    FAIL() << "no such kind";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("frogg"), std::string::npos);
  }
  EXPECT_STREQ(game::kind("spring").id, "spring");
  ASSERT_NE(game::rowOf(game::kStage1, "hero"), nullptr);
  EXPECT_DOUBLE_EQ(game::rowOf(game::kStage1, "hero")->x, 88.2);
  EXPECT_EQ(game::rowOf(game::kTitle, "hero"), nullptr);
}

// A path is reported only where its first clip is placed on the current
// frame: a clip still to come is quiet, a misspelt part of a placed one is not.
TEST(PathChecks, ReportOnlyWhatTheFrameShouldHold) {
  Game g;
  g.enter(game::kStage1);
  struct Case {
    const char* path;
    int reports;
  } cases[] = {
      {"circle", 0},           // there
      {"moshak.nosuch", 0},    // placed on another frame only
      {"circle.nosuch", 1},    // the hero is placed here: a misspelt part
      {"_root.akh.cover", 1},  // through _root as well
      {"cirle", 0},            // placed on no frame at all
  };
  for (const Case& c : cases) {
    game::setPathChecks(true);
    game::find(g.root(), c.path);
    EXPECT_EQ(game::pathReports(), c.reports) << c.path;
  }
  game::setPathChecks(true);
  g.enter(game::kTitle);
  game::find(g.root(), "circle");
  EXPECT_EQ(game::pathReports(), 0) << "no hero on the title";
  g.enter(game::kStage1);
  g.hero().remove();
  game::find(g.root(), "circle");
  EXPECT_EQ(game::pathReports(), 1) << "placed here, but gone";
  game::setPathChecks(true);
}

}  // namespace
