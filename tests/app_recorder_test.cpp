// What a windowed run records replays as the same game: the window's own
// trip to the title (the pause menu's Quit to title) is written as the
// script's goto, in its place between the waits.
#include <gtest/gtest.h>

#include <sstream>

#include "app/automation.h"
#include "tests/support/game.h"

namespace {

TEST(Recorder, QuitToTitleIsAGotoThatReplaysToTheTitle) {
  std::ostringstream out;
  app::Recorder rec(out, 7);
  for (int i = 0; i < 3; ++i) rec.frameDone();
  rec.key(true, 39);
  rec.frameDone();
  rec.frameDone();
  rec.goTo("menu");
  rec.frameDone();
  rec.finish();
  EXPECT_EQ(out.str(), "# recorded by murkvale --record\nseed 7\nwait 3\nkeydown 39\nwait 2\ngoto menu\nwait 1\n");
  std::string err;
  auto cmds = app::parseScript(out.str(), "rec.txt", err);
  ASSERT_TRUE(cmds) << err;
  // Played from stage 1, it ends on the title.
  testsupport::Game g;
  g.enter(4);
  std::ostringstream said, errs;
  app::ScriptRunner runner(std::move(*cmds), "rec.txt", said, errs);
  while (!runner.done()) {
    long long n = runner.runUntilWait(*g.p);
    g.step(int(n));
  }
  EXPECT_EQ(g.root().currentFrame(), 3);
}

}  // namespace
