// The HUD band and the score: where each item sits on the stage, the
// coins of every stage counted once each, the score carried in and the
// bobbing coin icon, the life bar's steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/names.h"
#include "game/timeline.h"
#include "tests/support/game.h"

namespace {

using rt::Ref;
using testsupport::Game;

std::vector<Ref> coinsOf(const Game& g) {
  std::vector<Ref> out;
  for (auto& [k, c] : g.root().raw()->children)
    if (c->sym->name == "stage.coin") out.push_back(Ref(c));
  return out;
}

// The boxes on the stage, whole pixels.
TEST(Hud, ItemsSitInTheirBoxes) {
  Game g;
  g.enter(game::kStage3);
  g.step();
  auto near = [](double a, double b) { return std::fabs(a - b) <= 0.6; };
  const struct {
    const char* what;
    Ref clip;
    double x0, x1, y0, y1;
  } cases[] = {
      {"life bar", g.at("men.sosmar"), 3, 114, 2, 48},
  };
  for (const auto& c : cases) {
    rt::Rect b = c.clip.bounds(g.root());
    EXPECT_TRUE(near(b.xmin, c.x0) && near(b.xmax, c.x1) && near(b.ymin, c.y0) && near(b.ymax, c.y1))
        << c.what << ": " << b.xmin << ".." << b.xmax << ", " << b.ymin << ".." << b.ymax;
  }
  // The stage's own items, found by the root position they are placed at.
  const struct {
    double x, y, x0, x1, y0, y1;
  } items[] = {{102.5, 10.7, 127, 192, 11, 22}, {168.7, 5.8, 193, 219, 4, 30}, {236.7, 2.6, 314, 361, 1, 31}};
  for (const auto& it : items) {
    bool found = false;
    for (auto& [k, c] : g.root().raw()->children) {
      Ref r(c);
      if (std::fabs(r.x() - it.x) > 1e-9 || std::fabs(r.y() - it.y) > 1e-9) continue;
      rt::Rect b = r.bounds(g.root());
      found = near(b.xmin, it.x0) && near(b.xmax, it.x1) && near(b.ymin, it.y0) && near(b.ymax, it.y1);
    }
    EXPECT_TRUE(found) << "item at " << it.x << ", " << it.y;
  }
  EXPECT_DOUBLE_EQ(g.at("men").x(), 2.5);
  EXPECT_DOUBLE_EQ(g.at("men").y(), 3.0);
}

// Each coin counts once, into the HUD's score and `sv` alike.
TEST(Hud, EveryCoinOfEveryStageCountsOnce) {
  const std::pair<int, size_t> stages[] = {{game::kStage1, 28}, {game::kStage2, 21}, {game::kStage3, 20},
                                           {game::kStage4, 14}, {game::kStage5, 28}, {game::kStage6, 0},
                                           {game::kStage7, 0}};
  for (auto [frame, count] : stages) {
    Game g;
    g.enter(frame);
    g.step(200);
    g.release();
    std::vector<Ref> coins = coinsOf(g);
    EXPECT_EQ(coins.size(), count) << "frame " << frame;
    auto taken = [&] {
      double n = 0;
      for (Ref& c : coins) n += c.currentFrame() == 2;
      return n;
    };
    for (Ref& coin : coins) {
      if (coin.currentFrame() != 1) continue;  // taken already, on his way down or beside another
      g.hover(coin.x(), coin.y());
      g.step();
      EXPECT_EQ(coin.currentFrame(), 2) << "frame " << frame << " coin at " << coin.x() << ", " << coin.y();
      EXPECT_EQ(g.num("sv"), taken()) << "frame " << frame;
      EXPECT_EQ(g.num("men.score"), g.num("sv"));
      g.step();
      EXPECT_EQ(g.num("sv"), taken()) << "counted once";
    }
    EXPECT_EQ(g.num("sv"), double(count)) << "frame " << frame;
  }
}

// Each coin's body is a square of about 16 px right of and below its
// origin; eight coins of stage 5 are turned to lie elsewhere round it.
TEST(Hud, CoinsLieRightOfAndBelowTheirOrigins) {
  enum Side { RightBelow, LeftAbove, RightAbove };
  const struct {
    double x, y;
    Side side;
  } turned[] = {{138.4, 370.6, LeftAbove},  {159.2, 364.9, LeftAbove},  {156.5, 342.2, LeftAbove},
                {146.8, 319.9, LeftAbove},  {167.2, 324.6, RightAbove}, {167.3, 346.1, RightAbove},
                {189.9, 349.4, RightAbove}, {213.9, 345.9, RightAbove}};
  for (int frame : {game::kStage1, game::kStage2, game::kStage3, game::kStage4, game::kStage5}) {
    Game g;
    g.enter(frame);
    int turnedSeen = 0;
    for (Ref& coin : coinsOf(g)) {
      Side side = RightBelow;
      for (const auto& t : turned)
        if (frame == game::kStage5 && std::fabs(coin.x() - t.x) < 1e-9 && std::fabs(coin.y() - t.y) < 1e-9) {
          side = t.side;
          ++turnedSeen;
        }
      const rt::Rect b = coin.bounds(g.root());
      SCOPED_TRACE("frame " + std::to_string(frame) + " coin at " + std::to_string(coin.x()) + ", " +
                   std::to_string(coin.y()));
      EXPECT_NEAR(b.xmax - b.xmin, 16, 1);
      EXPECT_NEAR(b.ymax - b.ymin, 16, 1);
      EXPECT_NEAR(side == LeftAbove ? b.xmax : b.xmin, coin.x(), 1);
      EXPECT_NEAR(side == RightBelow ? b.ymin : b.ymax, coin.y(), 1);
    }
    EXPECT_EQ(turnedSeen, frame == game::kStage5 ? 8 : 0);
  }
}

// Walking right on stage 1 from where he lands to x 160.2, he takes each
// coin in the frame his box first reaches its square right of and below
// its origin, two columns of them.
TEST(Hud, WalkingRightTakesEachCoinWhereItsSquareLies) {
  Game g;
  g.ready(game::kStage1);
  const double landed = g.num("sv");
  std::vector<Ref> coins = coinsOf(g);
  g.p->keyDown(39);
  while (g.hero().x() < 160.2 - 1e-9) {
    std::vector<bool> before;
    for (Ref& c : coins) before.push_back(c.currentFrame() == 2);
    g.step();
    const rt::Rect h = g.box();
    for (size_t i = 0; i < coins.size(); ++i) {
      if (before[i]) continue;
      const double x = coins[i].x(), y = coins[i].y();
      const bool reaches = h.xmax > x && h.xmin < x + 16 && h.ymax > y && h.ymin < y + 16;
      EXPECT_EQ(coins[i].currentFrame() == 2, reaches) << "hero at " << g.hero().x() << ", coin at " << x << ", " << y;
    }
  }
  g.p->keyUp(39);
  EXPECT_EQ(g.num("sv") - landed, 4);
}

// The hidden carry is a text, so each coin appends a 1 to it; stage 2's
// entry puts it in the HUD, which shows the score over it at once.
TEST(Hud, TheHiddenCarryAppendsAndStageTwoShowsTheScore) {
  Game g;
  g.enter(game::kStage1);
  EXPECT_EQ(g.at("savegame.trel").get("text").str(), "0");
  std::vector<Ref> coins = coinsOf(g);
  g.step(200);
  g.release();
  for (size_t i = 0; i < 3; ++i) {
    g.hover(coins[i].x(), coins[i].y());
    g.step();
  }
  const double score = g.num("sv");
  ASSERT_GE(score, 3);
  EXPECT_EQ(g.at("savegame.trel").get("text").str(), "0" + std::string(size_t(score), '1'));
  g.enter(game::kStage2);
  EXPECT_EQ(g.num("men.score"), score);
}

// The HUD starts showing the score carried in; stage 2's copy of the
// hidden carry is overwritten at once; a loaded 5 becomes 6 at a coin.
TEST(Hud, ScoreCarriedIn) {
  for (int frame : {game::kStage2, game::kStage4}) {
    Game g;
    g.root().set("sv", 5);
    g.enter(frame);
    EXPECT_EQ(g.num("men.score"), 5) << frame;
    // One coin left on the stage, far from where he starts.
    std::vector<Ref> coins = coinsOf(g);
    for (size_t i = 1; i < coins.size(); ++i) coins[i].remove();
    g.step(200);
    g.release();
    EXPECT_EQ(g.num("sv"), 5);
    g.hover(coins[0].x(), coins[0].y());
    g.step();
    EXPECT_EQ(g.num("sv"), 6);
    EXPECT_EQ(g.num("men.score"), 6);
  }
}

TEST(Hud, CoinIconBobsTenPixels) {
  Game g;
  g.enter(game::kStage1);
  const double rest = 21;
  for (int n = 1; n <= 4; ++n) {
    g.step();
    EXPECT_NEAR(g.at("men.coin").y(), rest + 10 * std::cos(n * 0.092), 1e-9) << n;
  }
}

// One step a play; the last step says the last life is gone.
TEST(Hud, LifeBarStepsToItsLastFrame) {
  Game g;
  g.enter(game::kStage1);
  g.step();
  Ref bar = g.at("men.sosmar");
  EXPECT_EQ(bar.currentFrame(), 1);
  for (int f = 2; f <= 4; ++f) {
    EXPECT_NE(g.num("margdead"), 1);
    bar.play();
    g.step();
    EXPECT_EQ(bar.currentFrame(), f);
  }
  EXPECT_EQ(g.num("margdead"), 1);
}

}  // namespace
