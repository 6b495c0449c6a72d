// Being hurt and dying on the real stages: what the hurt sequence does
// frame by frame, contact with a real hazard, the third hurt and the
// explosion leading to the game-over screen, the empty magazine, armor.
#include <gtest/gtest.h>

#include <string>

#include "game/names.h"
#include "game/timeline.h"
#include "tests/support/game.h"

namespace {

using rt::Ref;
using testsupport::Game;

struct Standing : Game {
  explicit Standing(int frame) { ready(frame); }
};

TEST(Hurt, TheSequenceStepsTheBarBurstsAndBlocksFiring) {
  Standing g(game::kStage2);
  const double x = g.hero().x(), y = g.hero().y();
  g.at("vayvay").play();
  g.step();
  EXPECT_EQ(g.at("vayvay").currentFrame(), 2);
  EXPECT_EQ(g.num("n4"), 1) << "no firing";
  EXPECT_TRUE(g.at("ohhh").isPlaying());
  EXPECT_DOUBLE_EQ(g.at("kipa").x(), x);
  EXPECT_DOUBLE_EQ(g.at("kipa").y(), y);
  // The hero blinks out exactly while the half-dark overlay shows.
  const int on[] = {2, 3, 4, 9, 11, 37, 44, 45, 48, 72, 73, 76, 78, 88};
  const int off[] = {5, 8, 12, 40, 43, 46, 47, 74, 75, 77, 87, 89};
  for (int f = 3; f <= 89; ++f) {
    g.at("vayvay").play();  // ignored while it runs
    g.step();
    ASSERT_EQ(g.at("vayvay").currentFrame(), f);
    if (f == 3) {
      EXPECT_EQ(g.at("men.sosmar").currentFrame(), 2) << "a step down, a frame after the start";
    }
    for (int o : on) {
      if (o == f) {
        EXPECT_EQ(g.hero().num("_alpha"), 0) << "frame " << f;
      }
    }
    for (int o : off) {
      if (o == f) {
        EXPECT_EQ(g.hero().num("_alpha"), 100) << "frame " << f;
      }
    }
    EXPECT_EQ(g.num("n4"), f < 84 ? 1 : 2) << "frame " << f;
  }
  EXPECT_EQ(g.at("men.sosmar").currentFrame(), 2) << "one step for the whole sequence";
  g.step();
  EXPECT_EQ(g.at("vayvay").currentFrame(), 1);
  EXPECT_FALSE(g.at("vayvay").isPlaying());
}

// A carrier's hurt zone reached by the hero: one step, and one more about
// every three seconds while he stays in it.
TEST(Hurt, StandingInAHazardCostsAStepEvery89Frames) {
  Standing g(game::kStage1);
  Ref s = g.at("s");
  int steps = 0, last = 1, firstAt = 0;
  for (int f = 1; f <= 200; ++f) {
    s.set("speed", 0);
    s.set("speedxx", 0);
    rt::Rect zone = g.boxOf("s.s2.zarbe");
    g.hover((zone.xmin + zone.xmax) / 2, (zone.ymin + zone.ymax) / 2);
    g.step();
    int bar = g.at("men.sosmar").currentFrame();
    if (bar != last) {
      ++steps;
      if (!firstAt) {
        firstAt = f;
      } else {
        EXPECT_EQ(f - firstAt, 89) << "the next step";
      }
    }
    last = bar;
    if (steps == 2) break;
  }
  EXPECT_EQ(steps, 2);
}

// The third hurt: the bar reaches frame 4 two frames after the touch, the
// hero is replaced by the explosion, and the game-over screen follows 67
// frames after the death test first fires, with the score gone.
TEST(Hurt, TheThirdHurtLeadsToTheGameOverScreen) {
  Standing g(game::kStage2);
  g.root().set("sv", 12);
  for (int i = 0; i < 2; ++i) {
    g.at("vayvay").play();
    g.step(90);
  }
  EXPECT_EQ(g.at("men.sosmar").currentFrame(), 3);
  const double x = g.hero().x(), y = g.hero().y();
  g.at("vayvay").play();
  g.step();
  EXPECT_EQ(g.num("margdead"), 0);
  g.step();
  EXPECT_EQ(g.at("men.sosmar").currentFrame(), 4);
  EXPECT_EQ(g.num("margdead"), 1);
  EXPECT_EQ(g.hero().currentFrame(), 5) << "dead: replaced by the explosion";
  EXPECT_DOUBLE_EQ(g.at("badal").x(), x - 40);
  EXPECT_DOUBLE_EQ(g.at("badal").y(), y - 33);
  EXPECT_EQ(g.num("poyan"), 1);
  int frames = 0;
  while (g.root().currentFrame() != game::kGameOver && frames < 200) {
    g.step();
    ++frames;
  }
  EXPECT_EQ(frames, 67);
  EXPECT_EQ(g.num("sv"), 0);
}

// An empty magazine ends stages 1 and 6 at once, stage 3 once its
// ammunition pick-up is taken, and never stages 2, 4, 5 and 7.
TEST(Hurt, AnEmptyMagazineEndsOnlyWhereTheStageSaysSo) {
  const struct {
    int frame;
    double moot;
    bool ends;
  } cases[] = {{game::kStage1, 0, true},  {game::kStage6, 0, true},  {game::kStage3, 0, false},
               {game::kStage3, 1, true},  {game::kStage2, 0, false}, {game::kStage4, 0, false},
               {game::kStage5, 0, false}, {game::kStage7, 0, false}};
  for (const auto& c : cases) {
    Standing g(c.frame);
    g.root().set("shoot", 0);
    g.root().set("moot", c.moot);
    g.step(80);
    EXPECT_EQ(g.root().currentFrame() == game::kGameOver, c.ends) << "frame " << c.frame;
  }
}

// With armor on nothing hurts; the hurt comes on the frame it goes.
TEST(Hurt, ArmorHoldsTheHazardsOff) {
  Standing g(game::kStage2);
  g.root().set("yahoo", 1);
  Ref s = g.at("s");
  auto inTheZone = [&](int frames) {
    for (int f = 0; f < frames; ++f) {
      s.set("speed", 0);
      s.set("speedxx", 0);
      rt::Rect zone = g.boxOf("s.s2.zarbe");
      g.hover((zone.xmin + zone.xmax) / 2, (zone.ymin + zone.ymax) / 2);
      g.step();
    }
  };
  inTheZone(30);
  EXPECT_EQ(g.at("men.sosmar").currentFrame(), 1);
  EXPECT_EQ(g.at("vayvay").currentFrame(), 1);
  g.root().set("yahoo", 0);
  inTheZone(1);
  EXPECT_TRUE(g.at("vayvay").isPlaying()) << "touched on the frame the armor went";
}

}  // namespace
