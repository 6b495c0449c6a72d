// The kind registry and the placer, seen from the placed game: depths that
// follow the declared phases, a picture drawn apart for an instance that
// runs before the hero, and the path checks that catch a misspelt name.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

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

// A roster lists its rows from the top of the display list down: every
// roster's named rows run by phase and, inside a phase, from the first row
// listed to the last, as each handler is seen to run.
TEST(Kinds, RowsRunInTheOrderTheirRosterListsThem) {
  for (const game::Roster* roster : game::rosters()) {
    Game g;
    g.enter(roster->frame);
    std::vector<std::string> ran;
    for (auto& [key, c] : g.root().raw()->children) {
      if (!c->handlers.enterFrame || c->name.empty()) continue;
      c->handlers.enterFrame = [inner = c->handlers.enterFrame, name = c->name, &ran](Ref self) {
        ran.push_back(name);
        inner(self);
      };
    }
    g.step();
    std::vector<const game::Row*> rows;
    for (const game::Row& row : roster->rows) {
      const game::Kind& k = game::kind(row.kind);
      if (k.symbol && *row.name.name && row.phase.value_or(k.phase) != game::Phase::None) rows.push_back(&row);
    }
    auto phaseOf = [](const game::Row* r) { return r->phase.value_or(game::kind(r->kind).phase); };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const game::Row* a, const game::Row* b) { return phaseOf(a) < phaseOf(b); });
    std::vector<std::string> listed;
    for (const game::Row* r : rows)
      if (std::find(ran.begin(), ran.end(), r->name.name) != ran.end()) listed.push_back(r->name.name);
    std::vector<std::string> seen;
    for (const std::string& n : ran)
      if (std::find(listed.begin(), listed.end(), n) != listed.end()) seen.push_back(n);
    EXPECT_GE(listed.size(), 3u) << "frame " << roster->frame << " runs enough named rows to tell";
    EXPECT_EQ(seen, listed) << "frame " << roster->frame;
  }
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
