// The stages' own ambience: stage 5's lightning, stage 2's spinning sign
// and stage 6's flickering "DEAD" / "ZONE" board.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/timeline.h"
#include "tests/support/game.h"

namespace {

using rt::Ref;
using testsupport::Game;

Ref childOfSymbol(const Game& g, const std::string& symbol) {
  for (auto& [k, c] : g.root().raw()->children)
    if (c->sym->name == symbol) return Ref(c);
  return {};
}

// The sheet shows on frames 5 to 11 of every 107 at its alphas, with the
// thunder on frame 5, from the moment the stage is entered.
TEST(Ambience, LightningFlickersEvery107Frames) {
  Game g;
  g.enter(game::kStage5);
  Ref l = childOfSymbol(g, "stage.lightning");
  ASSERT_TRUE(l.valid());
  const double alphas[] = {36, 110, 255, 77, 159, 34, 204};
  int thunders = 0;
  for (int cycle = 0; cycle < 2; ++cycle) {
    for (int f = 1; f <= 107; ++f) {
      if (cycle || f > 1) {
        g.trace.clear();
        g.step();
      }
      ASSERT_EQ(l.currentFrame(), f);
      for (const std::string& line : g.trace) thunders += line.find("sound start thunder") != std::string::npos;
      rt::Rect b = l.bounds(g.root());
      ASSERT_EQ(b.empty, f < 5 || f > 11) << "frame " << f;
      if (!b.empty) {
        EXPECT_NEAR(l.raw()->children.front().second->tf.alpha, alphas[f - 5] * 100 / 255, 1e-9) << f;
      }
    }
  }
  EXPECT_EQ(thunders, 2);
}

TEST(Ambience, SignsTurnAndFlicker) {
  Game g;
  g.enter(game::kStage2);
  Ref fbi = childOfSymbol(g, "stage.signFbi");
  ASSERT_TRUE(fbi.valid());
  Ref vane = Ref(fbi.raw()->children.back().second);
  g.step();
  double r = vane.num("_rotation");
  g.step(5);
  EXPECT_NEAR(vane.num("_rotation"), r + 20, 1e-9);

  Game g6;
  g6.enter(game::kStage6);
  Ref dz = childOfSymbol(g6, "stage.signDeadZone");
  ASSERT_TRUE(dz.valid());
  EXPECT_EQ(dz.totalFrames(), 26);
  g6.step(26);
  EXPECT_EQ(dz.currentFrame(), 1) << "it loops";
  EXPECT_DOUBLE_EQ(dz.x(), 262.8);
  EXPECT_DOUBLE_EQ(dz.y(), 336.4);
}

}  // namespace

namespace {

// What a stage shows and holds a while after it is entered: every named
// clip's place and frame, and the numbers its entry sets.
std::vector<std::string> snapshot(const Game& g) {
  std::vector<std::string> out;
  for (auto& [k, c] : g.root().raw()->children) {
    if (c->name.empty()) continue;
    Ref r(c);
    out.push_back(c->name + " " + rt::formatNumber(r.x()) + " " + rt::formatNumber(r.y()) + " " +
                  std::to_string(r.currentFrame()));
  }
  for (const char* v : {"enemy", "shoot", "speedbb", "poyan", "gog", "margdead", "yahoo", "amin", "n4"})
    out.push_back(std::string(v) + " " + rt::formatNumber(g.num(v)));
  return out;
}

// Entering a stage again, whatever was left behind in what its entry
// sets, gives the same start.
TEST(Stages, ReEnteringAStageGivesTheSameStart) {
  for (int frame : game::kFootStages) {
    Game g;
    g.enter(frame);
    g.step(30);
    const std::vector<std::string> first = snapshot(g);
    g.root().set("shoot", 0);
    g.root().set("yahoo", 1);
    g.root().set("margdead", 1);
    g.enter(game::kInterlude1);
    g.step(3);
    g.enter(frame);
    g.step(30);
    EXPECT_EQ(snapshot(g), first) << "frame " << frame;
  }
}

}  // namespace
