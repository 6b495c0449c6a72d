// Values, names and paths; geometry; the random source and the game clock.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "runtime/player.h"

namespace {

using rt::Placement;
using rt::Ref;
using rt::Value;

// Pins down how script values convert and compare, how clip names and paths resolve, how boxes and
// pointer positions pass through nested transforms, and how the seeded random source, intervals
// and quality setting behave. Tests that need clips fill a small in-memory library first, then
// hand it to a player. Calling start() comes before the root is used, and later changes go through
// Ref handles. The geometry tests share one scene, whose nested offsets yield the expected
// numbers.
TEST(Values, ConvertAsTheScriptsExpect) {
  struct Case {
    Value v;
    double num;  // NaN written as -12345 below
    std::string str;
    bool truthy;
  } cases[] = {
      {Value(), 0, "", false},
      {Value(3.0), 3, "3", true},
      {Value(-54), -54, "-54", true},
      {Value(275.9), 275.9, "275.9", true},
      {Value(0.03), 0.03, "0.03", true},
      {Value("5"), 5, "5", true},
      {Value(" 12 "), 12, " 12 ", true},
      {Value(""), -12345, "", false},
      {Value("abc"), -12345, "abc", true},
      {Value(true), 1, "true", true},
      {Value(false), 0, "false", false},
  };
  for (auto& c : cases) {
    // NaN equals nothing, itself included, so an equality check could not accept it and these rows
    // need their own branch.
    if (c.num == -12345)
      EXPECT_TRUE(std::isnan(c.v.num())) << c.str;
    else
      EXPECT_DOUBLE_EQ(c.v.num(), c.num) << c.str;
    EXPECT_EQ(c.v.str(), c.str);
    EXPECT_EQ(c.v.truthy(), c.truthy) << c.str;
  }
  EXPECT_DOUBLE_EQ(Value("5").num() + 1, 6) << "a score held as text still counts";
}

TEST(Values, MissingEqualsOnlyMissing) {
  struct Case {
    Value a, b;
    bool eq;
  } cases[] = {
      {Value(), Value(), true},       {Value(), Value(0), false},          {Value(), Value(""), false},
      {Value("12"), Value(12), true}, {Value("12"), Value("12.0"), false}, {Value(1), Value(true), true},
      {Value(2), Value(2.0), true},
  };
  // Text against a number compares as numbers, so "12" equals 12, but two texts compare as text,
  // so "12" and "12.0" differ.
  for (auto& c : cases) EXPECT_EQ(rt::equals(c.a, c.b), c.eq) << c.a.str() << " vs " << c.b.str();
  EXPECT_TRUE(rt::less(Value(), Value(1))) << "no value counts as 0 in ordered comparisons";
  EXPECT_FALSE(rt::less(Value(), Value(0)));
}

// The box is 40 by 10, from (-10, -5) to (30, 5). Offsets of (10, 20) and (100, 100) carry it to x
// 100..140 and y 115..125 on the root. The library is declared before the player, so it is
// destroyed after it.
struct Scene : ::testing::Test {
  rt::Library lib;
  std::unique_ptr<rt::Player> player;
  Ref root;
  void SetUp() override {
    auto& r = lib.clip("_root", 1);
    lib.drawing("Box", "", rt::Rect::of(-10, 30, -5, 5));
    auto& holder = lib.clip("Holder", 1);
    holder.place(Placement{.depth = 1, .name = "inner", .symbol = "Inner", .tf = {.x = 10, .y = 20}});
    auto& inner = lib.clip("Inner", 1);
    inner.place(Placement{.depth = 1, .symbol = "Box"});
    r.place(Placement{.depth = 1, .name = "s", .symbol = "Holder", .tf = {.x = 100, .y = 100}});
    r.place(Placement{.depth = 2, .name = "empty", .symbol = rt::Library::kEmptySymbol});
    player = std::make_unique<rt::Player>(lib, rt::PlayerOptions{});
    player->start();
    root = player->root();
  }
};

TEST_F(Scene, NamesMatchWithoutCaseAndPathsResolve) {
  Ref inner = root.find("_root.S.Inner");
  ASSERT_TRUE(inner.valid());
  // Variables ignore case as clip names do: xMin written here is read back as XMIN.
  inner.set("xMin", 4);
  EXPECT_EQ(root.getPath("s.inner.XMIN").num(), 4);
  EXPECT_EQ(inner.find("_parent._parent"), root);
  root.setPath("s.inner.score", Value("5"));
  EXPECT_EQ(root.getPath("_root.s.inner.score").num() + 1, 6);
  EXPECT_TRUE(root.getPath("s.nothing.here").isUndefined());
  root.setPath("s.nothing.here", 3);  // quietly nothing
  EXPECT_TRUE(root.find("s.nothing").get("here").isUndefined());
  // The clip was found as "Inner", yet _name keeps the spelling it was placed with.
  EXPECT_EQ(inner.get("_name").str(), "inner");
}

// Two children of one name: the lower depth answers; once it is gone the
// other is reached, and a renamed clip answers to its new name only.
TEST(Names, TheLowerOfTwoClipsOfOneNameAnswers) {
  rt::Library lib;
  auto& r = lib.clip("_root", 1);
  lib.drawing("Box", "", rt::Rect::of(0, 10, 0, 10));
  // The deeper twin is placed first, so the answer of 30 below can only come from depth, not from
  // the order of placing.
  r.place(Placement{.depth = 7, .name = "twin", .symbol = "Box", .tf = {.x = 70}});
  r.place(Placement{.depth = 3, .name = "Twin", .symbol = "Box", .tf = {.x = 30}});
  rt::Player player(lib, rt::PlayerOptions{});
  player.start();
  Ref root = player.root();
  EXPECT_DOUBLE_EQ(root.find("twin").x(), 30);
  root.find("twin").remove();
  EXPECT_DOUBLE_EQ(root.find("TWIN").x(), 70);
  root.find("twin").set("_name", "single");
  EXPECT_FALSE(root.find("twin").valid());
  EXPECT_DOUBLE_EQ(root.find("single").x(), 70);
}

// Seen from s, the box spans x 0..40 and y 15..25, and the cases transform that. Doubling gives
// 0..80 and 30..50; a quarter turn sends y 15..25 to x -25..-15 and x 0..40 to y 0..40.
TEST_F(Scene, BoundsFollowNestedTransforms) {
  Ref s = root.child("s");
  Ref inner = s.child("inner");
  struct Case {
    const char* what;
    rt::Transform outer;
    double xmin, xmax, ymin, ymax;
  } cases[] = {
      {"translation", {.x = 100, .y = 100}, 100, 140, 115, 125},
      {"scale 200 %", {.x = 0, .y = 0, .xscale = 200, .yscale = 200}, 0, 80, 30, 50},
      // Mirroring swaps the left and right extents around the registration point.
      {"mirrored", {.x = 0, .y = 0, .xscale = -100}, -40, 0, 15, 25},
      // Rotated a quarter turn clockwise (y down): x' = -y, y' = x.
      {"rotated 90", {.x = 0, .y = 0, .rotation = 90}, -25, -15, 0, 40},
  };
  // Each pass sets all five properties, so nothing of the previous case leaks into the next.
  for (auto& c : cases) {
    s.set("_x", c.outer.x);
    s.set("_y", c.outer.y);
    s.set("_xscale", c.outer.xscale);
    s.set("_yscale", c.outer.yscale);
    s.set("_rotation", c.outer.rotation);
    rt::Rect b = s.bounds(root);
    EXPECT_NEAR(b.xmin, c.xmin, 1e-9) << c.what;
    EXPECT_NEAR(b.xmax, c.xmax, 1e-9) << c.what;
    EXPECT_NEAR(b.ymin, c.ymin, 1e-9) << c.what;
    EXPECT_NEAR(b.ymax, c.ymax, 1e-9) << c.what;
  }
  // In the clip's own coordinates the outer transform does not count.
  rt::Rect own = inner.bounds(s);
  EXPECT_NEAR(own.xmin, 0, 1e-9);
  EXPECT_NEAR(own.xmax, 40, 1e-9);
  // A shaken main timeline moves stage coordinates, not its own.
  s.set("_rotation", 0);
  // The last case left s turned at the origin; with rotation and scale back to normal its left
  // edge is 0 again, which the root's shift is measured against.
  s.set("_xscale", 100);
  s.set("_yscale", 100);
  root.setX(3);
  EXPECT_NEAR(s.bounds(root).xmin, 0, 1e-9);
  EXPECT_NEAR(s.globalBounds().xmin, 3, 1e-9);
  EXPECT_NEAR(s.num("_width"), 40, 1e-9);
  EXPECT_NEAR(s.num("_height"), 10, 1e-9);
}

TEST_F(Scene, EmptyClipsHaveEmptyBoxesAndHitTestsIgnoreVisibility) {
  Ref s = root.child("s");
  Ref empty = root.child("empty");
  EXPECT_TRUE(empty.bounds(root).empty);
  EXPECT_FALSE(empty.hitTest(s));
  EXPECT_FALSE(s.hitTest(empty));
  // The copy must not displace s, although the scene also placed s at depth 1: the hit tests below
  // need both.
  Ref other = s.duplicate("other", 1);
  // At 130 the copy covers x 130..170 and overlaps s, which covers 100..140; at 141 it starts one
  // pixel clear.
  other.setX(130);
  other.setVisible(false);
  other.setAlpha(0);
  EXPECT_TRUE(s.hitTest(other)) << "overlapping boxes hit whatever _visible and _alpha are";
  EXPECT_TRUE(s.hitTest("_root.other"));
  other.setX(141);
  EXPECT_FALSE(s.hitTest(other));
  EXPECT_FALSE(s.hitTest("_root.nobody"));
}

TEST_F(Scene, PointerInAnyClipsCoordinates) {
  // The origin of inner lies at (110, 120) on the stage, so the pointer reads (40, 10) there.
  player->mouseMove(150, 130);
  Ref inner = root.find("s.inner");
  EXPECT_NEAR(inner.xmouse(), 40, 1e-9);
  EXPECT_NEAR(inner.ymouse(), 10, 1e-9);
  EXPECT_NEAR(root.num("_xmouse"), 150, 1e-9);
}

TEST(Random, SeededAndInRange) {
  rt::Library lib;
  lib.clip("_root", 1);
  // A new player per call starts the sequence afresh from its seed; reusing one would carry on
  // where the last draw ended.
  auto draw = [&](uint32_t seed) {
    rt::Player p(lib, {.seed = seed});
    std::vector<double> v;
    for (int i = 0; i < 200; ++i) v.push_back(p.random(7));
    for (int i = 0; i < 50; ++i) v.push_back(p.mathRandom());
    return v;
  };
  auto a = draw(42), b = draw(42), c = draw(43);
  EXPECT_EQ(a, b) << "same seed, same game";
  EXPECT_NE(a, c);
  // The first 200 draws are the random(7) ones. Comparing them as a set checks range and coverage
  // together; the remaining 50 come from mathRandom and must lie in [0, 1).
  std::set<double> seen(a.begin(), a.begin() + 200);
  EXPECT_EQ(seen, (std::set<double>{0, 1, 2, 3, 4, 5, 6})) << "random(7) covers 0..6 and nothing else";
  for (size_t i = 200; i < a.size(); ++i) {
    EXPECT_GE(a[i], 0);
    EXPECT_LT(a[i], 1);
  }
  rt::Player p(lib, {});
  // A limit with no whole number to choose from, NaN included, gives 0.
  for (double n : {0.0, 0.5, -3.0, std::nan("")}) EXPECT_EQ(p.random(n), 0) << n;
  EXPECT_EQ(p.random(1), 0);
}

TEST(Clock, IntervalRunsOnGameTime) {
  rt::Library lib;
  lib.clip("_root", 1);
  rt::Player p(lib, {});
  p.start();
  std::vector<uint64_t> fired;
  int id = p.setInterval([&](Ref) { fired.push_back(p.framesDone()); }, p.root(), 80);
  // Frame 2 ends at 66.7 ms, too early for the tick due at 80, so it fires on frame 3, at 100 ms.
  // The next stays due at 160 and fires on frame 5; counted from the late firing it would be due
  // at 180 and slip to frame 6.
  for (int i = 0; i < 30; ++i) p.step();
  // 80 ms ticks against 33.3 ms frames: due at 80, 160, 240 ... ms.
  EXPECT_EQ(fired, (std::vector<uint64_t>{3, 5, 8, 10, 12, 15, 17, 20, 22, 24, 27, 29}));
  EXPECT_NEAR(p.clockMs(), 1000, 1e-9);
  p.clearInterval(id);
  for (int i = 0; i < 30; ++i) p.step();
  EXPECT_EQ(fired.size(), 12u);
}

TEST(Quality, OnlyKnownNamesAndOnlyChangesAreTraced) {
  rt::Library lib;
  lib.clip("_root", 1);
  // Declared before the player, whose trace callback writes to it, so it outlives the player.
  std::vector<std::string> trace;
  rt::Player p(lib, {.trace = [&](const std::string& l) { trace.push_back(l); }});
  p.start();
  Ref root = p.root();
  // Five names leave three lines: "low" is stored as LOW, the second LOW changes nothing, and
  // "bogus" is ignored. The "frame 1" line comes from the start.
  for (const char* q : {"low", "LOW", "bogus", "MEDIUM", "BEST"}) root.set("_quality", Value(q));
  EXPECT_EQ(root.get("_quality").str(), "BEST");
  EXPECT_EQ(trace, (std::vector<std::string>{"frame 1", "quality LOW", "quality MEDIUM", "quality BEST"}));
}

}  // namespace
