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

namespace {

// Where each stage's named objects stand as it is entered, as the stage
// catalogue gives them.
TEST(Stages, EveryNamedObjectStandsWhereTheCatalogueSays) {
  struct Spot {
    const char* name;
    double x, y;
  };
  const std::vector<std::pair<int, std::vector<Spot>>> stages = {
      {game::kStage1,
       {{"s", 262.9, 112.8},
        {"jogh", 183.6, 177.9},
        {"charkh", 531.8, 358.2},
        {"al", 217.6, 231.8},
        {"exit", 484.9, 249.2},
        {"circle", 88.2, 275.9}}},
      {game::kStage2,
       {{"s", 87.8, 56.2},
        {"b", 283.4, 173.7},
        {"z", 247.2, 61.0},
        {"tt", 348.6, 307.6},
        {"pavo", 345.4, 407.4},
        {"sax", 407.6, 407.0},
        {"al", 161.6, 284.9},
        {"exit", 416.4, 377.5}}},
      {game::kStage3,
       {{"a", 329.9, 150.3},
        {"bq", 96.4, 107.6},
        {"spinControl", -33.8, 480.2},
        {"spinTimer", -15.7, 483.6},
        {"jogh", 512.6, 177.9},
        {"spol", 235.2, 318.2},
        {"spol2", 312.9, 319.6},
        {"zede", 2.0, 372.1},
        {"pavo", 341.9, 414.9},
        {"pavo5", 382.9, 411.1},
        {"pavofan", 511.4, 412.3},
        {"al", 26.6, 373.6},
        {"exit", 160.7, 360.1},
        {"circle", 130.2, 275.9}}},
      {game::kStage4,
       {{"a", 328.3, 69.2},
        {"s", 236.4, 213.2},
        {"bq", 67.2, 74.6},
        {"top1", 110.2, 251.2},
        {"pavofan", 30.4, 292.6},
        {"pavo", 84.8, 405.4},
        {"pavox", 449.1, 359.4},
        {"ml", 357.9, 345.9},
        {"al", 519.6, 278.1},
        {"exit", 69.5, 256.4},
        {"circle", 197.2, 369.8}}},
      {game::kStage5,
       {{"a", 313.8, 114.5},
        {"bq", 28.9, 41.0},
        {"s", 154.2, 170.3},
        {"ena", 499.8, 51.5},
        {"pavo", 448.1, 412.6},
        {"pavoxx", 286.1, 415.1},
        {"telo", 98.0, 413.9},
        {"sax", 369.2, 391.9},
        {"pavofan", 517.4, 412.8},
        {"al", 275.9, 379.1},
        {"exit", 471.3, 272.4},
        {"circle", 58.2, 275.9}}},
      {game::kStage6,
       {{"k", 451.1, 48.3},
        {"juuu", 407.2, 402.9},
        {"pavo", 9.3, 403.9},
        {"pavofan", 508.4, 404.0},
        {"moshak", 250.2, 364.3},
        {"mc", 253.4, 394.6},
        {"circle", 88.2, 275.9}}},
  };
  for (const auto& [frame, spots] : stages) {
    Game g;
    g.enter(frame);
    for (const Spot& s : spots) {
      Ref r = g.at(s.name);
      ASSERT_TRUE(r.valid()) << s.name << " on frame " << frame;
      EXPECT_NEAR(r.x(), s.x, 1e-6) << s.name << " on frame " << frame;
      EXPECT_NEAR(r.y(), s.y, 1e-6) << s.name << " on frame " << frame;
    }
  }
}

}  // namespace

namespace {

// The flight keeps stage 6's HUD instance: its score goes on, and the
// flight's entry refills its life bar.
TEST(Stages, TheFlightKeepsStageSixsHud) {
  Game g;
  g.enter(game::kStage6);
  g.step(60);
  Ref men = g.at("men");
  ASSERT_TRUE(men.valid());
  men.set("score", 7);
  g.at("men.sosmar").gotoAndStop(3);
  const rt::Clip* before = men.raw();
  g.enter(game::kFlight);
  EXPECT_EQ(g.at("men").raw(), before) << "the same clip";
  EXPECT_EQ(g.num("men.score"), 7);
  EXPECT_EQ(g.at("men.sosmar").currentFrame(), 1);
  EXPECT_TRUE(g.at("vostek").valid());
  EXPECT_TRUE(g.at("savegame.trel").valid());
  g.enter(game::kInterlude6);
  EXPECT_FALSE(g.at("men").valid()) << "gone with the stage";
}

}  // namespace
