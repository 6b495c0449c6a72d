// The picture policy as the pure decisions it is: the grid drawings stand
// on, where a picture stands and what of it is kept, how a frame asks for a
// picture, what is done for one not kept, when one is forgotten, and what
// gives way when memory is short.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "runtime/render/policy.h"

namespace {

namespace policy = render::policy;
using policy::Answer;
using policy::Make;
using policy::Miss;

TEST(RenderPolicy, DrawingsStandOnAQuarterPixelOrAWholeOneAndTheStageOnWholeOnes) {
  struct Case {
    double t, quarter, whole;
  } const grid[] = {{10, 10, 10},     {10.1, 10, 10}, {10.125, 10.25, 10}, {10.3, 10.25, 10},
                    {10.5, 10.5, 11}, {10.9, 11, 11}, {-3.3, -3.25, -3},   {-0.1, 0, 0}};
  for (const Case& c : grid) {
    EXPECT_EQ(policy::onGrid(c.t, policy::kPhases), c.quarter) << c.t;
    EXPECT_EQ(policy::onGrid(c.t, 1), c.whole) << c.t;
  }
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(policy::onGrid(inf, policy::kPhases), inf) << "left for the vectors";
  EXPECT_TRUE(std::isnan(policy::onGrid(std::nan(""), 1)));
  // Quarter pixels on outputs under twice the stage's size, whole ones from it.
  struct Scale {
    double scale;
    int phases;
  } const scales[] = {{1, 4}, {1.99, 4}, {2, 1}, {2.4, 1}, {4.8, 1}};
  for (const Scale& s : scales) {
    EXPECT_EQ(policy::phasesAt(s.scale), s.phases) << s.scale;
    EXPECT_EQ((policy::Output{550 * s.scale * 450 * s.scale, s.scale}.phases), s.phases) << s.scale;
  }

  // A stage at 2.4 times its size, 300 pixels in: shaken by 3 stage
  // pixels, it moves by 7 whole ones; at rest it is not moved.
  const rt::Matrix base{2.4, 0, 0, 2.4, 300, 0};
  struct Shake {
    double x, y, wantTx, wantTy;
  } const shakes[] = {{0, 0, 300, 0}, {3, 3, 299.8, -0.2}, {-3, 0, 300.2, 0}, {6, -3, 299.6, 0.2}};
  for (const Shake& s : shakes) {
    const rt::Matrix m = policy::stageOnPixels(base, s.x, s.y);
    EXPECT_NEAR(m.tx, s.wantTx, 1e-9) << s.x;
    EXPECT_NEAR(m.ty, s.wantTy, 1e-9) << s.y;
    EXPECT_EQ(m.a, 2.4);
    double ox, oy;
    m.apply(s.x, s.y, ox, oy);
    EXPECT_NEAR(ox, std::round(ox), 1e-9);
    EXPECT_NEAR(oy, std::round(oy), 1e-9);
  }
  EXPECT_EQ(policy::stageOnPixels(base, std::nan(""), 0).tx, 300) << "a stage nowhere is left alone";
}

TEST(RenderPolicy, WhereAPictureStandsAndWhatOfItIsKept) {
  const rt::Rect box = rt::Rect::of(0, 40, 0, 30);
  const rt::Rect stage = rt::Rect::of(0, 550, 0, 450);
  const policy::Output out;
  struct Case {
    const char* what;
    rt::Rect box;
    rt::Matrix m;
    bool ok;
    long long ix, iy;
    int px, py;
    int x0, y0, x1, y1;
    bool cut;
  };
  const Case cases[] = {
      {"whole pixels", box, {1, 0, 0, 1, 10, 20}, true, 10, 20, 0, 0, -1, -1, 41, 31, false},
      {"a quarter and three", box, {1, 0, 0, 1, 10.25, 20.75}, true, 10, 20, 1, 3, -1, -1, 42, 32, false},
      {"below zero", box, {1, 0, 0, 1, -0.25, -1.5}, true, -1, -2, 3, 2, -1, -1, 42, 32, false},
      {"mirrored", box, {-1, 0, 0, 1, 50, 0}, true, 50, 0, 0, 0, -41, -1, 1, 31, false},
      // 3000 x 2000 is far past 3.4 stage areas: the stage and a pixel round,
      // and 13 pixels of margin, within the drawing.
      {"too big: cut to the stage",
       rt::Rect::of(0, 3000, 0, 2000),
       {1, 0, 0, 1, -1000, -500},
       true,
       -1000,
       -500,
       0,
       0,
       1000 - 14,
       500 - 14,
       1000 + 551 + 13,
       500 + 451 + 13,
       true},
      {"too big and off the stage", rt::Rect::of(0, 3000, 0, 2000), {1, 0, 0, 1, 2000, 0}, false},
      {"nothing drawn", rt::Rect{}, {1, 0, 0, 1, 0, 0}, false},
      {"not finite", box, {std::nan(""), 0, 0, 1, 0, 0}, false},
      {"far off", box, {1, 0, 0, 1, 1e15, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    policy::Extent e;
    ASSERT_EQ(policy::extentOf(c.box, c.m, stage, out, e), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(e.ix, c.ix);
    EXPECT_EQ(e.iy, c.iy);
    EXPECT_EQ(e.px, c.px);
    EXPECT_EQ(e.py, c.py);
    EXPECT_EQ(e.x0, c.x0);
    EXPECT_EQ(e.y0, c.y0);
    EXPECT_EQ(e.x1, c.x1);
    EXPECT_EQ(e.y1, c.y1);
    EXPECT_EQ(e.cut, c.cut);
  }
  // The same drawing, the same decision, at every output size.
  for (double scale : {1.0, 2.4, 4.8}) {
    const double area = 550 * scale * 450 * scale;
    EXPECT_TRUE(policy::keptWhole(2.75 * area, area)) << scale;
    EXPECT_FALSE(policy::keptWhole(4 * area, area)) << scale;
    const policy::Output big{area, scale};
    policy::Extent e;
    const rt::Matrix m{scale, 0, 0, scale, -1000 * scale, -500 * scale};
    ASSERT_TRUE(
        policy::extentOf(rt::Rect::of(0, 3000, 0, 2000), m, rt::Rect::of(0, 550 * scale, 0, 450 * scale), big, e));
    EXPECT_TRUE(e.cut);
    EXPECT_EQ(e.need0x, int(1000 * scale) - 1);
    EXPECT_EQ(e.x0, e.need0x - int(std::round(13 * scale))) << "the margin is in stage pixels";
  }
}

TEST(RenderPolicy, WhereWhatMovesWillBeNext) {
  auto turned = [](double deg, double x, double y) { return rt::Matrix::fromTransform(x, y, 216, 216, deg); };
  // As the player makes a carrier's spinning body: the stage at full HD, a
  // mirrored and squashed parent, the body's angle kept within a half turn.
  auto carried = [](double deg, double x = 50, double y = 60) {
    deg = std::fmod(deg, 360.0);
    if (deg > 180) deg -= 360;
    if (deg < -180) deg += 360;
    const rt::Matrix stage{2.4, 0, 0, 2.4, 316, 0};
    return stage * rt::Matrix::fromTransform(300, 200, -100, 80, 0) * rt::Matrix::fromTransform(x, y, 75, 75, deg);
  };
  struct Case {
    const char* what;
    std::vector<rt::Matrix> last;  // the last frame first
    std::vector<rt::Matrix> want;
  };
  const Case cases[] = {
      {"held still", {turned(30, 10, 10), turned(30, 10, 10)}, {}},
      {"seen once", {turned(30, 10, 10)}, {}},
      {"scrolling", {{2.4, 0, 0, 2.4, 237.6, 403}, {2.4, 0, 0, 2.4, 300, 403}}, {{2.4, 0, 0, 2.4, 175.25, 403}}},
      {"spinning in place", {turned(31, 50, 60), turned(30, 50, 60), turned(29, 50, 60)}, {turned(32, 50, 60)}},
      {"falling along a parabola, or on as last frame",
       {turned(0, 0, 9), turned(0, 0, 4), turned(0, 0, 1), turned(0, 0, 0)},
       {turned(0, 0, 14), turned(0, 0, 16)}},
      // Just back from the end of its patrol: the line through the last two
      // goes where it now heads; the cubic is thrown by the turn.
      {"turned back",
       {turned(0, 10, 0), turned(0, 12, 0), turned(0, 11, 0), turned(0, 10, 0)},
       {turned(0, 8, 0), turned(0, 2, 0)}},
      // A spin winding up turns a degree more each frame (44, 45, then 46),
      // one winding down two less, past the half turn; at its top speed it
      // turns as much as last frame.
      {"winding up", {carried(99), carried(54), carried(10)}, {carried(145)}},
      {"winding down past the half turn", {carried(188), carried(170), carried(150)}, {carried(204)}},
      {"at its top speed", {carried(209), carried(139), carried(69), carried(0)}, {carried(279)}},
      // One that has just stopped turning or just started goes on as it
      // did last frame.
      {"stopped turning, still moving", {carried(31, 52), carried(31, 51), carried(30, 50)}, {carried(31, 53)}},
      {"started turning", {carried(31), carried(30), carried(30)}, {carried(32)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::Matrix next[2];
    const int n = policy::nextOf(c.last, next, policy::kPhases);
    ASSERT_EQ(n, int(c.want.size()));
    for (int k = 0; k < n; ++k) {
      const rt::Matrix& w = c.want[size_t(k)];
      // The linear part on its grid, the translation on the quarter pixel.
      for (auto [got, want] : {std::pair{next[k].a, w.a}, {next[k].b, w.b}, {next[k].c, w.c}, {next[k].d, w.d}}) {
        EXPECT_EQ(got, policy::onLinearGrid(want));
      }
      EXPECT_EQ(next[k].tx, policy::onGrid(w.tx, policy::kPhases));
      EXPECT_EQ(next[k].ty, policy::onGrid(w.ty, policy::kPhases));
    }
  }
}

TEST(RenderPolicy, HowAFrameAsksForAPicture) {
  struct Case {
    bool upright, resizing, spare;
    Make want;
  } const cases[] = {
      {true, false, false, Make::First},                                     // held at its size: pictured at once
      {false, false, false, Make::Again},                                    // turned: once its angle comes back
      {true, true, false, Make::Never},                                      // growing: only one kept at its size
      {true, true, true, Make::Never},    {true, false, true, Make::Spare},  // with spare time, made there
      {false, false, true, Make::Spare},
  };
  for (const Case& c : cases)
    EXPECT_EQ(policy::askFor(c.upright, c.resizing, c.spare), c.want) << c.upright << c.resizing << c.spare;
}

Miss miss(Make make, bool upright) {
  Miss m;
  m.make = make;
  m.upright = upright;
  return m;
}

TEST(RenderPolicy, WhatIsDoneForAPictureNotKept) {
  struct Case {
    const char* what;
    Miss m;
    Answer want;
  };
  auto seen = [](Miss m, int times, uint64_t since) {
    m.firstOfShape = false;
    m.shapeSightings = times;
    m.sinceShape = since;
    return m;
  };
  auto spare = [](Miss m) {
    m.spare = true;
    return m;
  };
  const Case cases[] = {
      {"only a kept one", miss(Make::Never, true), Answer::Vectors},
      {"only a kept one, seen often", seen(miss(Make::Never, true), 5, 1), Answer::Vectors},
      {"a shape seen once", miss(Make::Again, true), Answer::Vectors},
      {"seen once, known held", miss(Make::First, true), Answer::Make},
      {"turned, known held or coming", miss(Make::First, false), Answer::Make},
      {"seen again", seen(miss(Make::Again, true), 1, 1), Answer::Make},
      {"spare: wanted there", spare(miss(Make::Spare, true)), Answer::Want},
      {"spare asked, none given: made", seen(miss(Make::Spare, true), 1, 1), Answer::Make},
      {"turned, seen once before", seen(miss(Make::Again, false), 1, 1), Answer::Vectors},
      {"turned, back twice", seen(miss(Make::Again, false), 2, 5), Answer::Make},
      {"turned, back too late", seen(miss(Make::Again, false), 5, 41), Answer::Vectors},
      {"turned, first sight, spare", spare(miss(Make::Spare, false)), Answer::Vectors},
      {"turned, back twice, spare", spare(seen(miss(Make::Spare, false), 2, 5)), Answer::Want},
  };
  for (const Case& c : cases) EXPECT_EQ(policy::decide(c.m), c.want) << c.what;
}

TEST(RenderPolicy, WhenPicturesAreForgottenAndSpareTimeLasts) {
  struct Case {
    const char* what;
    uint64_t used;
    bool big;
    uint64_t frame, screenSince;
    bool forgotten;
  } const cases[] = {
      {"used lately", 100, false, 150, 0, false},
      {"unused three seconds", 100, false, 191, 0, true},
      {"big, its screen on", 100, true, 391, 0, false},
      {"big, ten seconds", 100, true, 401, 0, true},
      {"big, its screen left", 100, true, 191, 150, true},
      {"big, used on the screen on", 160, true, 251, 150, false},
      {"left behind, the next screen's first frame drawn", 140, false, 151, 150, true},
      {"left behind, the next screen's first frame not yet drawn", 140, false, 150, 150, false},
      {"used on the next screen's first frame", 150, false, 151, 150, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(policy::forgotten(c.used, c.big, c.frame, c.screenSince), c.forgotten) << c.what;
  EXPECT_TRUE(policy::sweepsAt(60));
  EXPECT_FALSE(policy::sweepsAt(61));
  EXPECT_FALSE(policy::spareGiven(0, 5)) << "never given";
  EXPECT_TRUE(policy::spareGiven(10, 40));
  EXPECT_FALSE(policy::spareGiven(10, 41)) << "a second without";
  EXPECT_TRUE(policy::affords(false, 100, 1)) << "the first whatever the budget";
  EXPECT_TRUE(policy::affords(true, 0.5, 1));
  EXPECT_FALSE(policy::affords(true, 1, 1));
}

TEST(RenderPolicy, WhatGivesWayWhenMemoryIsShort) {
  using policy::Held;
  // Held: used, made at, order, frames copied, made ahead, bytes.
  const Held leftBehind{90, 10, 1, 5, false, 100};
  const Held copied{180, 10, 2, 5, false, 100};
  const Held untried{199, 150, 3, 0, true, 100};
  const Held aheadCopied{199, 150, 4, 1, true, 100};
  EXPECT_EQ(policy::standingOf(leftBehind, 100), policy::Standing::LeftBehind);
  EXPECT_EQ(policy::standingOf(copied, 100), policy::Standing::Copied);
  EXPECT_EQ(policy::standingOf(untried, 100), policy::Standing::Untried);
  EXPECT_EQ(policy::standingOf(aheadCopied, 100), policy::Standing::Copied);
  struct Case {
    const char* what;
    Held h;
    bool forNow;
    uint64_t frame;
    bool mayGo;
  } const cases[] = {
      {"left behind, for one made now", leftBehind, true, 200, true},
      {"left behind, for one made ahead", leftBehind, false, 200, true},
      {"left behind, in the new screen's first frame", leftBehind, true, 100, false},
      {"copied a second ago, for one made now", copied, true, 211, true},
      {"copied a second ago, for one made ahead", copied, false, 211, true},
      {"copied within the second", copied, true, 210, false},
      {"copied within the second, for one made ahead", copied, false, 210, false},
      {"untried, for one made now", untried, true, 200, true},
      {"untried, for one made now in the frame it was made for", Held{150, 150, 3, 0, true, 100}, true, 151, false},
      {"untried, for another made ahead", untried, false, 300, false},
  };
  for (const Case& c : cases) EXPECT_EQ(policy::mayGo(c.h, c.forNow, c.frame, 100), c.mayGo) << c.what;

  struct Order {
    const char* what;
    Held first, then;
  } const orders[] = {
      {"the least lately used first", Held{120, 1, 9, 1, false, 1}, Held{121, 1, 1, 1, false, 1}},
      {"an untried one by its last look-up, as any", Held{120, 1, 9, 0, true, 1}, Held{121, 1, 1, 1, false, 1}},
      {"last used together, the bigger", Held{120, 1, 9, 1, false, 2}, Held{120, 1, 1, 1, false, 1}},
      {"last used together and as big, the older", Held{120, 1, 1, 1, false, 1}, Held{120, 1, 2, 1, false, 1}},
  };
  for (const Order& o : orders) {
    EXPECT_TRUE(policy::goesBefore(o.first, o.then)) << o.what;
    EXPECT_FALSE(policy::goesBefore(o.then, o.first)) << o.what;
  }
  EXPECT_FALSE(policy::goesBefore(copied, copied)) << "nothing before itself";
}

TEST(RenderPolicy, ADrawingBigOnTheOutputIsDrawnFromItsVectorsInBands) {
  EXPECT_EQ(policy::layerBands(0), 0);
  EXPECT_EQ(policy::layerBands(550 * 450), 1) << "the stage at its own size";
  EXPECT_EQ(policy::layerBands(policy::kLayerBytes / 4), 1);
  EXPECT_EQ(policy::layerBands(policy::kLayerBytes / 4 + 1), 2);
  EXPECT_EQ(policy::layerBands(1320 * 1080), 2) << "the stage at full HD";
  EXPECT_EQ(policy::layerBands(2640 * 2160), 6) << "the stage at 4K";
}

TEST(RenderPolicy, OnlyAnUprightOpaquePictureMayCoverTheStage) {
  EXPECT_TRUE(policy::mayCover(true, false, false, 1));
  EXPECT_FALSE(policy::mayCover(false, false, false, 1)) << "turned";
  EXPECT_FALSE(policy::mayCover(true, true, false, 1)) << "tinted";
  EXPECT_FALSE(policy::mayCover(true, false, true, 1)) << "a softened flash";
  EXPECT_FALSE(policy::mayCover(true, false, false, 0.99)) << "under alpha";
}

}  // namespace
