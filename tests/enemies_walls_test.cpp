// The bounce walls: where each stage's bars stand, and what a bar writes
// into a drift number while a frog or carrier touches it. The frogs and
// carriers are small stand-ins that hold still under the real names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "game/timeline.h"
#include "tests/support/game.h"

namespace {

using rt::Ref;

struct Area {
  double x0, x1, y0, y1;
};

// Every bar of every stage, in stage pixels.
const std::map<int, std::vector<Area>>& expectedAreas() {
  static const std::map<int, std::vector<Area>> areas = {
      {game::kStage1,
       {{-11, 3, -113.2, 514.9},
        {548, 562, -113.2, 514.9},
        {-68.1, 604, 424.8, 438.8},
        {-61, 611.1, 37.5, 51.5},
        {348.7, 633.9, 360.9, 374.9},
        {350.5, 364.5, 365.1, 458.7}}},
      {game::kStage2,
       {{-15, -1, -113.2, 514.9},
        {552, 566, -113.2, 514.9},
        {-68.1, 604, 424.8, 438.8},
        {-61, 611.1, 37.5, 51.5},
        {347.7, 472.1, 281.6, 295.6},
        {350, 470.6, 297.3, 304.3}}},
      {game::kStage3,
       {{-12, 2, -113.2, 514.9},
        {550, 564, -113.2, 514.9},
        {-68.1, 604, 424.8, 438.8},
        {-61, 611.1, 37.5, 51.5},
        {207.9, 346.1, 289.9, 303.9},
        {211.9, 336.3, 303.9, 317.9}}},
      {game::kStage4,
       {{-15, -1, -113.2, 514.9},
        {550, 564, -113.2, 514.9},
        {-68.1, 604, 424.8, 438.8},
        {-61, 611.1, 37.5, 51.5},
        {24.7, 143.4, 308.1, 319.7},
        {353.7, 472.4, 363.5, 375.1},
        {25.9, 143.4, 319.8, 333.8},
        {354.9, 472.4, 375.1, 389.1}}},
      {game::kStage5,
       {{-11, 3, -115.2, 512.9},
        {550, 564, -113.2, 514.9},
        {-68.1, 604, 424.8, 438.8},
        {-61, 611.1, 37.5, 51.5},
        {218.2, 344.4, 301.9, 309.4},
        {223.3, 342.6, 309.4, 319.9}}},
      {game::kStage6,
       {{-15, -1, -113.2, 514.9}, {552, 566, -113.2, 514.9}, {-68.1, 604, 424.8, 438.8}, {-61, 611.1, 37.5, 51.5}}},
      {game::kStage7,
       {{5.5, 19.5, -72, 556.1}, {548, 562, -113.2, 514.9}, {-61, 611.1, 37.5, 51.5}, {0, 672.1, 428.3, 442.3}}},
  };
  return areas;
}

// A 10 x 10 box, small enough to touch one bar at a time; a holder with
// nothing in it; and a frog whose "dead" frame is empty.
void standIns(rt::Library& lib) {
  lib.drawing("test.box", "", rt::Rect::of(-5, 5, -5, 5));
  lib.clip("test.thing", 1).place({.depth = 1, .symbol = "test.box"});
  lib.linkage("test.thing", "test.thing");
  lib.clip("test.holder", 1);
  lib.linkage("test.holder", "test.holder");
  rt::Symbol& frog = lib.clip("test.frog", 2);
  frog.stopEveryFrame();
  frog.label(2, "dead");
  frog.place({.depth = 1, .symbol = "test.box"});
  lib.linkage("test.frog", "test.frog");
}

struct Game : testsupport::Game {
  Game() : testsupport::Game(standIns) {}
  int depth = 7000;  // every stand-in a depth of its own

  // The wall holder the stage's roster placed.
  Ref walls(int frame) const {
    const std::string symbol = "enemies.walls" + std::to_string(frame == game::kStage7 ? 7 : frame / 2 - 1);
    for (auto& [k, c] : root().raw()->children)
      if (c->sym->name == symbol) return Ref(c);
    return {};
  }
  // A stand-in at `path` whose last part stands at (x, y) on the stage;
  // whatever the stage placed under the first name is taken away.
  Ref put(const std::string& path, double x, double y, const char* linkage = "test.frog") {
    const auto dot = path.find('.');
    const std::string first = path.substr(0, dot);
    root().find(first).remove();
    Ref c = root().attach(dot == std::string::npos ? linkage : "test.holder", first, depth++);
    if (dot != std::string::npos) c = c.attach(linkage, path.substr(dot + 1), 1);
    c.setX(x);
    c.setY(y);
    return c;
  }
};

TEST(Walls, EachStageHasItsBarsWhereTheyBelong) {
  for (const auto& [frame, areas] : expectedAreas()) {
    Game g;
    g.enter(frame);
    Ref holder = g.walls(frame);
    ASSERT_TRUE(holder.valid()) << "frame " << frame;
    std::vector<rt::Rect> bars;
    for (auto& [k, c] : holder.raw()->children) bars.push_back(Ref(c).bounds(g.root()));
    EXPECT_EQ(bars.size(), areas.size()) << "frame " << frame;
    for (const Area& a : areas) {
      auto same = [&](const rt::Rect& b) {
        return std::abs(b.xmin - a.x0) < 1e-9 && std::abs(b.xmax - a.x1) < 1e-9 && std::abs(b.ymin - a.y0) < 1e-9 &&
               std::abs(b.ymax - a.y1) < 1e-9;
      };
      EXPECT_EQ(std::count_if(bars.begin(), bars.end(), same), 1)
          << "frame " << frame << ": bar " << a.x0 << ".." << a.x1 << " x " << a.y0 << ".." << a.y1;
    }
    // Near-invisible, and only the bars: the holder adds nothing of its own.
    for (auto& [k, c] : holder.raw()->children) {
      ASSERT_EQ(c->children.size(), 1u);
      EXPECT_NEAR(c->children.front().second->tf.alpha, 100 * 3.0 / 255, 1e-9);
    }
  }
}

// A touching target gets a fresh draw every frame: over 200 frames every
// value of the range turns up and nothing outside it.
struct Contact {
  int frame;
  const char* target;
  double x, y;         // where it stands
  const char* number;  // the root number the wall writes
  double lo, hi;       // the values it may take
};

const Contact kContacts[] = {
    {game::kStage1, "s.frog", 0, 200, "mokhx", 1, 7},     // left: random(7) + 1
    {game::kStage1, "s.frog", 555, 200, "mokhx", -5, 1},  // right: 1 - random(7)
    {game::kStage1, "s.frog", 200, 431, "mokhy", -3, 1},  // floor: 1 - random(5)
    {game::kStage1, "s.frog", 200, 44, "mokhy", 1, 5},    // ceiling: random(5) + 1
    {game::kStage1, "s.frog", 500, 367, "mokhy", -4, 0},  // ledge top: -random(5)
    {game::kStage1, "s.frog", 357, 410, "mokhx", -5, 1},  // ledge post
    {game::kStage2, "b", 200, 431, "gho2", -4, -4},       // a carrier's fixed speed
    {game::kStage2, "z.frogx", 200, 44, "toleny", 1, 4},
    {game::kStage2, "b.frog2", 400, 301, "mokhy2", 4, 4},  // ledge underside
    {game::kStage2, "s.frog", 400, 288, "mokhy", -3, 1},   // ledge top
    {game::kStage3, "bq", -5, 200, "gho1", 1, 4},
    {game::kStage3, "a.frog3", 250, 296, "se2", -3.5, -3.5},  // ledge top
    {game::kStage3, "a.frog4", 300, 44, "se4", 5, 5},
    {game::kStage4, "s.frog", 200, 44, "mokhy", 0, 4},      // ceiling: random(5)
    {game::kStage4, "a.frog4", 80, 312, "se4", -4, -4},     // left ledge top
    {game::kStage4, "bq.frog2", 400, 385, "mokhy2", 4, 4},  // right ledge underside
    {game::kStage4, "a", 557, 200, "m1", -5, 1},
    {game::kStage5, "bq", 557, 200, "gho1", -7, 0},        // -random(mnf), mnf 8
    {game::kStage5, "a", -4, 200, "m1", 0, 7},             // random(mnf)
    {game::kStage5, "s.frog", 200, 431, "mokhy", -4, -4},  // -dr, dr 4
    {game::kStage5, "a.frog4", 280, 315, "se4", 4, 4},     // ledge underside: dr
    {game::kStage6, "k.frogk", 200, 431, "vemo2", -2, 1},
    {game::kStage6, "z.frogx", 559, 200, "tolenx", -6, 1},
    {game::kStage7, "v1", 555, 200, "q1", -6, 1},
    {game::kStage7, "v6", 555, 200, "q11", -3, 1},  // the one narrower right-wall draw
    {game::kStage7, "v4", 200, 44, "q8", 1, 6},
    {game::kStage7, "v3", 200, 435, "q6", -3, 1},
    {game::kStage7, "v8", 12, 200, "q15", 1, 8},
};

TEST(Walls, ATouchingTargetDrawsAcrossTheWholeRange) {
  for (const Contact& c : kContacts) {
    SCOPED_TRACE(std::string(c.target) + " " + c.number + " on frame " + std::to_string(c.frame));
    Game g;
    g.ready(c.frame);  // past the start sequence, which sets drift numbers of its own
    g.put(c.target, c.x, c.y, c.target[0] == 'v' ? "test.thing" : "test.frog");
    std::map<double, int> seen;
    for (int i = 0; i < 200; ++i) {
      g.root().set(c.number, 99);
      g.step();
      ++seen[g.root().num(c.number)];
    }
    EXPECT_EQ(seen.begin()->first, c.lo);
    EXPECT_EQ(seen.rbegin()->first, c.hi);
    const bool whole = c.lo == c.hi || seen.size() == size_t(c.hi - c.lo + 1);
    EXPECT_TRUE(whole) << seen.size() << " different values";
  }
}

// Stage 5 reads its bounds and its vertical speed afresh every frame.
TEST(Walls, StageFiveFollowsItsRootNumbers) {
  Game g;
  g.ready(game::kStage5);
  g.put("a.frog4", -4, 200);            // left wall: se3 = random(mnfx) + 1
  g.put("bq", 557, 200, "test.thing");  // right wall: gho1 = -random(mnf)
  g.put("s.frog", 200, 431);            // floor: mokhy = -dr
  std::map<double, int> se3, gho1;
  g.root().set("mnfx", 3);
  g.root().set("dr", 2.5);
  for (int i = 0; i < 100; ++i) {
    g.step();
    ++se3[g.root().num("se3")];
    EXPECT_EQ(g.root().num("mokhy"), -2.5);
  }
  EXPECT_EQ(se3.size(), 3u) << "1 to 3 from mnfx, whatever mnf says";
  EXPECT_EQ(se3.begin()->first, 1);
  // A bound below 1 draws 0; a missing `dr` counts as 0, not as the banner
  // clip that shares its name.
  g.root().set("mnf", 0.5);
  g.root().unset("dr");
  ASSERT_TRUE(g.at("dr").valid()) << "the banner is there";
  for (int i = 0; i < 20; ++i) {
    g.step();
    ++gho1[g.root().num("gho1")];
    EXPECT_EQ(g.root().num("mokhy"), 0);
  }
  EXPECT_EQ(gho1.size(), 1u);
  EXPECT_EQ(gho1.begin()->first, 0);
}

// What a wall must leave alone: a target the stage does not list, a target
// that is absent, an empty holder, a dead frog.
TEST(Walls, NothingToTouchWritesNothing) {
  struct Case {
    int frame;
    const char* target;
    const char* linkage;
    const char* number;
    bool kill;
  } cases[] = {
      {game::kStage1, "b", "test.thing", "gho1", false},       // stage 1 lists only the frog of `s`
      {game::kStage6, "s.frog", "test.frog", "mokhx", false},  // nor stage 6
      {game::kStage3, "a.frog3", nullptr, "se1", false},       // absent
      {game::kStage7, "v2", "test.holder", "q3", false},       // a hidden final-stage frog
      {game::kStage2, "s.frog", "test.frog", "mokhx", true},   // dead
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " on frame " + std::to_string(c.frame));
    Game g;
    g.ready(c.frame);  // past the start sequence, which sets drift numbers of its own
    if (c.linkage) {
      Ref t = g.put(c.target, -5, 200, c.linkage);
      if (c.kill) t.gotoAndStop("dead");
    }
    g.root().set(c.number, 99);
    g.step(10);
    EXPECT_EQ(g.root().num(c.number), 99);
  }
}

// A target in a corner has both its numbers drawn in the same frame.
TEST(Walls, ACornerTurnsBothWays) {
  Game g;
  g.ready(game::kStage6);
  g.put("k.frogk", 559, 431);
  g.root().set("vemo1", 99);
  g.root().set("vemo2", 99);
  g.step();
  EXPECT_LE(g.root().num("vemo1"), 1);
  EXPECT_LE(g.root().num("vemo2"), 1);
}

}  // namespace
