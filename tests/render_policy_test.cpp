// The picture policy as the pure decision it is: how a frame asks for a
// drawing's picture, and what is done for one not kept at its exact key.
#include <gtest/gtest.h>

#include "runtime/render/policy.h"

namespace {

using render::policy::Answer;
using render::policy::Make;
using render::policy::Miss;

TEST(RenderPolicy, HowAFrameAsksForAPicture) {
  struct Case {
    bool upright, resizing, spare;
    Make want;
  } const cases[] = {
      {true, false, false, Make::First},                                     // held at its size: pictured at once
      {false, false, false, Make::Again},                                    // turned: once its angle comes back
      {true, true, false, Make::Never},                                      // growing: only a kept size
      {true, true, true, Make::Never},    {true, false, true, Make::Spare},  // with spare time, made there
      {false, false, true, Make::Spare},
  };
  for (const Case& c : cases)
    EXPECT_EQ(render::policy::askFor(c.upright, c.resizing, c.spare), c.want) << c.upright << c.resizing << c.spare;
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
  auto phase = [](Miss m, bool first, bool nearKept) {
    m.firstOfPhase = first;
    m.nearPhaseKept = nearKept;
    return m;
  };
  auto with = [](Miss m, bool big, bool spare) {
    m.big = big;
    m.spare = spare;
    return m;
  };
  const Case cases[] = {
      {"only a kept one", miss(Make::Never, true), Answer::Vectors},
      {"a shape seen once", miss(Make::Again, true), Answer::Vectors},
      {"seen once, known held", miss(Make::First, true), Answer::Make},
      {"seen again", seen(miss(Make::Again, true), 1, 1), Answer::Make},
      {"a new phase borrows", phase(seen(miss(Make::Again, true), 1, 1), true, true), Answer::Lend},
      {"a new phase with none kept", phase(seen(miss(Make::Again, true), 1, 1), true, false), Answer::Make},
      {"a phase met again is made", phase(seen(miss(Make::Again, true), 3, 1), false, true), Answer::Make},
      {"a big one is always lent", with(phase(seen(miss(Make::Again, true), 3, 1), false, true), true, false),
       Answer::Lend},
      {"with spare time, lent and wanted", with(phase(seen(miss(Make::Again, true), 3, 1), false, true), false, true),
       Answer::LendAndWant},
      {"spare, nothing to lend: wanted", with(seen(miss(Make::Spare, true), 1, 1), false, true), Answer::Want},
      {"spare asked, none given: made", seen(miss(Make::Spare, true), 1, 1), Answer::Make},
      {"turned, seen once before", seen(miss(Make::Again, false), 1, 1), Answer::Vectors},
      {"turned, back twice", seen(miss(Make::Again, false), 2, 5), Answer::Make},
      {"turned, back too late", seen(miss(Make::Again, false), 5, 41), Answer::Vectors},
      {"turned, never lent a phase", phase(seen(miss(Make::Again, false), 2, 5), true, true), Answer::Make},
      {"turned, with spare time", with(seen(miss(Make::Spare, false), 2, 5), false, true), Answer::Want},
  };
  for (const Case& c : cases) EXPECT_EQ(render::policy::decide(c.m), c.want) << c.what;
}

TEST(RenderPolicy, WholeOrCutIsInStageAreas) {
  // The same drawing, the same decision, at every output size.
  for (double scale : {1.0, 2.4, 4.8}) {
    const double stage = 550 * scale * 450 * scale;
    EXPECT_TRUE(render::policy::keptWhole(2.75 * stage, stage)) << scale;
    EXPECT_FALSE(render::policy::keptWhole(4 * stage, stage)) << scale;
  }
}

}  // namespace
