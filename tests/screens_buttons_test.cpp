// The buttons a click could press, as the window's focus ring walks them:
// the title's five in their order down the screen, the options panel's
// only once it shows, and none on a stage, where every key plays.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/desktop/menus.h"
#include "tests/support/game.h"

namespace {

std::vector<rt::Rect> buttonsNow(testsupport::Game& g) {
  std::vector<rt::Rect> b = g.p->buttons();
  desktop::readingOrder(b);
  return b;
}

TEST(ScreenButtons, TheTitlesFiveInReadingOrderAndNoneOnAStage) {
  testsupport::Game g;
  g.enter(3);
  g.step(3);
  std::vector<rt::Rect> b = buttonsNow(g);
  ASSERT_EQ(b.size(), 5u);
  // PLAY, LOAD, OPTIONS, CREDITS, EXIT: one column at x 215, down the screen.
  const double tops[] = {209, 251, 293, 334, 376};
  for (size_t i = 0; i < b.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(b[i].xmin, 215, 2);
    EXPECT_NEAR(b[i].ymin, tops[i], 2);
  }
  // A click at the middle of the third opens the options panel, whose
  // buttons then join in, read row by row.
  g.p->mouseMove((b[2].xmin + b[2].xmax) / 2, (b[2].ymin + b[2].ymax) / 2);
  g.p->mouseDown();
  g.p->mouseUp();
  g.step();
  EXPECT_GT(buttonsNow(g).size(), 5u);
  for (int stage : {4, 6, 15, 17}) {
    g.enter(stage);
    g.step(2);
    EXPECT_TRUE(g.p->buttons().empty()) << "frame " << stage;
  }
}

TEST(ScreenButtons, ReadingOrderIsRowsTopToBottomEachLeftToRight) {
  std::vector<rt::Rect> b = {rt::Rect::of(200, 250, 100, 120), rt::Rect::of(10, 60, 105, 125),
                             rt::Rect::of(100, 150, 40, 60), rt::Rect::of(300, 350, 98, 118)};
  desktop::readingOrder(b);
  const double lefts[] = {100, 10, 200, 300};
  for (size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i].xmin, lefts[i]) << i;
}

// The window's own menu: a row is found where it is drawn, focus wraps
// round, and a long menu still fits the stage.
TEST(WindowMenu, RowsAreFoundWhereTheyLieAndFocusWraps) {
  for (size_t n : {4u, 17u}) {
    SCOPED_TRACE(n);
    desktop::Menu m;
    m.rows.resize(n, {"row", ""});
    for (int i = 0; i < int(n); ++i) {
      const rt::Rect b = m.rowBox(i);
      EXPECT_EQ(m.rowAt((b.xmin + b.xmax) / 2, (b.ymin + b.ymax) / 2), i);
      EXPECT_GE(b.ymin, 40);
      EXPECT_LE(b.ymax, 420) << "room for the hint below";
    }
    EXPECT_EQ(m.rowAt(5, 5), -1);
    EXPECT_EQ(m.rowAt(m.rowBox(0).xmin - 1, m.rowBox(0).ymin + 1), -1);
    m.move(-1);
    EXPECT_EQ(m.focus, int(n) - 1);
    m.move(2);
    EXPECT_EQ(m.focus, 1);
  }
}

}  // namespace
