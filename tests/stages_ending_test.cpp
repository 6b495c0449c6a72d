// The final stage's night, its parked helicopter, the victory and the
// ending: the night's alphas, the helicopter's box and its empty later
// frames, the victory run once (whichever frame the helicopter is on) with
// the escorts held, and the ending frog's walk to the line and on to the
// credits. The escorts belong to the fight, so stand-ins take their names.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "game/game.h"
#include "game/look.h"
#include "game/names.h"
#include "game/timeline.h"
#include "runtime/devices.h"
#include "tests/support/game.h"

namespace {

using rt::Ref;

// An escort stand-in: a long clip that plays on, as an escort on its way
// across the stage would.
void escortStandIn(rt::Library& lib) {
  lib.drawing("test.escort.box", "", rt::Rect::of(-10, 10, -10, 10));
  lib.clip("test.escort", 50).place({.depth = 1, .symbol = "test.escort.box", .last = 50});
  lib.linkage("test.escort", "test.escort");
}

const game::Inst kEscorts[] = {game::inst::kEscortTop, game::inst::kEscortRight, game::inst::kEscortBottom};

struct Game : testsupport::Game {
  Game() : testsupport::Game(escortStandIn) {}
  // Stage 7 with the hero let go, armored so that nothing of the fight can
  // end the run under the test.
  void final() {
    enter(game::kStage7);
    step();
    release();
    root().set("yahoo", 1);
  }
  Ref sleep() const { return at(game::inst::kParkedHelicopter); }
  int count(const std::string& line) const { return int(std::count(trace.begin(), trace.end(), line)); }
  // Trace lines since the mark.
  int countSince(size_t mark, const std::string& line) const {
    return int(std::count(trace.begin() + long(mark), trace.end(), line));
  }
  void hoverOver(const rt::Rect& b) {
    hover(0, 0);
    const rt::Rect h = box();
    hover((b.xmin + b.xmax - h.xmin - h.xmax) / 2, (b.ymin + b.ymax - h.ymin - h.ymax) / 2);
  }
};

// Frame 1 holds the night until it is played; frames 2 to 6 fade it and
// frame 7 is empty and stays.
TEST(FinalNight, HoldsThenFadesInFiveFrames) {
  Game g;
  g.enter(game::kStage7);
  Ref dark = g.at(game::inst::kDark);
  const rt::Rect b = g.boxOf(game::inst::kDark);
  EXPECT_EQ(b.xmin, 0);
  EXPECT_EQ(b.xmax, 550);
  EXPECT_EQ(b.ymin, 0);
  EXPECT_EQ(b.ymax, 450);
  g.step(40);
  EXPECT_EQ(dark.currentFrame(), 1) << "the night waits for the take-off";
  const double alphas[] = {169, 128, 77, 46, 16, 0};  // of 255, frames 1 to 6
  EXPECT_NEAR(g.num("dark.cover._alpha"), game::alphaOf255(alphas[0]), 1e-9);
  dark.play();
  for (int f = 2; f <= 6; ++f) {
    g.step();
    ASSERT_EQ(dark.currentFrame(), f);
    EXPECT_NEAR(g.num("dark.cover._alpha"), game::alphaOf255(alphas[f - 1]), 1e-9) << "frame " << f;
  }
  g.step();
  EXPECT_EQ(dark.currentFrame(), 7);
  EXPECT_TRUE(g.boxOf(game::inst::kDark).empty);
  g.step(5);
  EXPECT_EQ(dark.currentFrame(), 7) << "it stops on its empty frame";
  EXPECT_FALSE(dark.isPlaying());
}

// Only frame 1 shows the helicopter, in its box; nothing after it can be
// touched.
TEST(FinalHelicopter, OnlyTheParkedFrameHasABox) {
  Game g;
  g.enter(game::kStage7);
  Ref sleep = g.sleep();
  const rt::Rect b = g.boxOf(game::inst::kParkedHelicopter);
  EXPECT_NEAR(b.xmin, 77, 1e-9);
  EXPECT_NEAR(b.xmax, 227, 1e-9);
  EXPECT_NEAR(b.ymin, 284, 1e-9);
  EXPECT_NEAR(b.ymax, 418, 1e-9);
  for (int f = 2; f <= 8; ++f) {
    sleep.gotoAndStop(f);
    EXPECT_TRUE(g.boxOf(game::inst::kParkedHelicopter).empty) << "frame " << f;
  }
}

// The released hero falls past the parked helicopter: its touch sends it to
// its empty frame 2, which starts the boss music after the stop of every
// sound, and it stays there.
TEST(FinalHelicopter, TheTouchStartsTheBossMusicOnce) {
  Game g;
  g.final();
  int touched = 0;
  for (int i = 1; i <= 60 && !touched; ++i) {
    g.step();
    if (g.sleep().currentFrame() == 2) touched = i;
  }
  ASSERT_GT(touched, 0) << "his fall passes the helicopter";
  auto stop = std::find(g.trace.begin(), g.trace.end(), "sound stopall");
  auto music = std::find(g.trace.begin(), g.trace.end(), "sound start boss");
  ASSERT_NE(music, g.trace.end());
  EXPECT_LT(stop, music) << "the music starts after the touch's stop";
  g.step(60);
  EXPECT_EQ(g.sleep().currentFrame(), 2);
  EXPECT_FALSE(g.sleep().isPlaying());
  EXPECT_EQ(g.count("sound start boss"), 1);
}

// `how` at 0 plays the victory once: frame 3 stops the sounds, sets `how`
// to 12 and from then on holds the escorts on frame 1; frame 8 sounds the
// victory and stops. The hero standing where the helicopter was changes
// nothing. From frame 1 the helicopter first stops on frame 2 with the boss
// music, and the next watch pushes it on.
TEST(FinalVictory, RunsOnceAndHoldsTheEscorts) {
  for (int from : {2, 1}) {
    Game g;
    g.final();
    g.step(30);
    g.hoverOver(rt::Rect::of(440, 460, 150, 170));  // well away from the helicopter
    g.sleep().gotoAndStop(from);
    Ref escorts[3];
    for (int i = 0; i < 3; ++i) {
      g.at(kEscorts[i]).remove();
      escorts[i] = g.root().attach("test.escort", kEscorts[i].name, 7100 + i);
      escorts[i].gotoAndPlay(10);
    }
    g.step(2);
    EXPECT_EQ(escorts[0].currentFrame(), 12) << "before the victory they fly";
    const size_t mark = g.trace.size();
    game::var::kFinalFrogsLeft.set(g.root(), 0);
    g.step();  // the watch plays the helicopter on
    if (from == 1) {
      g.step();  // on to frame 2, which stops it; the next watch plays it on again
      EXPECT_EQ(g.countSince(mark, "sound start boss"), 1);
    }
    EXPECT_EQ(g.sleep().currentFrame(), 2) << "from " << from;
    EXPECT_EQ(g.countSince(mark, "sound stopall"), 0);
    g.step();
    ASSERT_EQ(g.sleep().currentFrame(), 3) << "from " << from;
    EXPECT_EQ(g.countSince(mark, "sound stopall"), 1);
    EXPECT_DOUBLE_EQ(g.num(game::var::kFinalFrogsLeft.name), 12);
    g.hoverOver(rt::Rect::of(77, 227, 284, 418));
    for (int f = 4; f <= 8; ++f) {
      for (Ref& e : escorts) e.play();  // the escort timer sends them on
      g.step();
      EXPECT_EQ(g.sleep().currentFrame(), f) << "from " << from;
      for (int i = 0; i < 3; ++i) EXPECT_EQ(escorts[i].currentFrame(), 1) << kEscorts[i].name << " on frame " << f;
      EXPECT_EQ(g.countSince(mark, "sound start victory"), f == 8 ? 1 : 0) << "frame " << f;
    }
    g.step(80);
    EXPECT_EQ(g.sleep().currentFrame(), 8);
    EXPECT_FALSE(g.sleep().isPlaying());
    EXPECT_EQ(g.countSince(mark, "sound start victory"), 1);
    EXPECT_EQ(g.countSince(mark, "sound stopall"), 1) << "the touch never found the helicopter again";
    EXPECT_DOUBLE_EQ(g.num(game::var::kFinalFrogsLeft.name), 12);
    for (const Ref& e : escorts) EXPECT_FALSE(e.isPlaying());
  }
}

// Any other count leaves the helicopter where it is.
TEST(FinalVictory, WaitsForZero) {
  for (double left : {9.0, 1.0, -1.0, 12.0}) {
    Game g;
    g.final();
    g.sleep().gotoAndStop(2);
    game::var::kFinalFrogsLeft.set(g.root(), left);
    g.step(20);
    EXPECT_EQ(g.sleep().currentFrame(), 2) << "how " << left;
    EXPECT_EQ(g.count("sound start victory"), 0);
  }
}

// Idle until played; then the frog sits to its tune for 70 frames, walks
// 1.5 pixels a frame from frame 72 (looping 72 to 106) and on its 135th
// walking frame meets the line: the sounds stop and the fade runs 10 frames
// to the credits.
TEST(FinalEnding, TheFrogWalksToTheLineAndTheCredits) {
  Game g;
  g.final();
  Ref domagh = g.at(game::inst::kEnding);
  g.step(100);
  EXPECT_EQ(domagh.currentFrame(), 1);
  EXPECT_TRUE(g.boxOf(game::inst::kEnding).empty);
  EXPECT_EQ(g.count("sound start ending"), 0);

  domagh.play();
  g.step();
  ASSERT_EQ(domagh.currentFrame(), 2);
  EXPECT_EQ(g.count("sound start ending"), 1);
  const rt::Rect sat = g.boxOf(game::inst::kEnding);
  EXPECT_NEAR(sat.xmax, 367, 1e-9) << "its right side";
  EXPECT_NEAR((sat.xmin + sat.xmax) / 2, 390, 45);
  EXPECT_NEAR((sat.ymin + sat.ymax) / 2, 410, 15);
  double lo = 1e9, hi = -1e9;
  for (int f = 3; f <= 71; ++f) {
    g.step();
    lo = std::min(lo, g.boxOf(game::inst::kEnding).ymin);
    hi = std::max(hi, g.boxOf(game::inst::kEnding).ymin);
  }
  EXPECT_NEAR(hi - lo, 8, 0.05) << "it bobs 4 pixels each way";
  EXPECT_DOUBLE_EQ(domagh.x(), 390) << "it sits until frame 72";
  EXPECT_DOUBLE_EQ(domagh.num("vv"), 0);

  int walked = 0;
  Ref fade = g.at(game::inst::kEndingFade);
  while (walked < 300 && fade.currentFrame() == 1 && !fade.isPlaying()) {
    g.step();
    ++walked;
    ASSERT_NEAR(domagh.x(), 390 + 1.5 * walked, 1e-9);
    if (walked == 35) {
      EXPECT_EQ(domagh.currentFrame(), 72) << "106 plays on from 72 at once";
      EXPECT_DOUBLE_EQ(domagh.num("vv"), 1.5);
    }
  }
  EXPECT_EQ(walked, 135);
  EXPECT_TRUE(domagh.hitTest(g.at(game::inst::kEndLine)));
  EXPECT_EQ(g.trace.back(), "sound stopall");
  for (int i = 1; i < 10; ++i) {
    g.step();
    ASSERT_EQ(g.root().currentFrame(), game::kStage7) << i << " frames into the fade";
  }
  g.step();
  EXPECT_EQ(g.root().currentFrame(), game::kCredits);
}

// The line is an invisible strip beyond the right edge, the whole height.
TEST(FinalEnding, TheLineStandsBeyondTheRightEdge) {
  Game g;
  g.enter(game::kStage7);
  const rt::Rect b = g.boxOf(game::inst::kEndLine);
  EXPECT_NEAR(b.xmin, 569, 1e-9);
  EXPECT_NEAR(b.xmax, 630, 1e-9);
  EXPECT_NEAR(b.ymin, 0, 1e-9);
  EXPECT_NEAR(b.ymax, 450, 1e-9);
}

// A device that keeps how many times each sound was asked to play.
struct LoopsHeard : rt::NullAudio {
  std::map<std::string, int> loops;
  int start(const std::string& linkage, double offset, int n) override {
    loops[linkage] = n;
    return rt::NullAudio::start(linkage, offset, n);
  }
};

// The boss music and the ending's tune play on until a stop; the victory
// sounds once.
TEST(FinalSounds, TheMusicAndTheTuneLoop) {
  game::setPathChecks(true);
  rt::Library lib;
  game::build(lib);
  ASSERT_EQ(lib.loadArt(std::string(MURKVALE_ASSETS) + "/art"), "");
  LoopsHeard audio;
  rt::PlayerOptions o;
  o.audio = &audio;
  rt::Player p(lib, o);
  p.start();
  p.root().gotoAndStop(game::kStage7);
  p.step();
  Ref sleep = game::findPart(p.root(), game::inst::kParkedHelicopter);
  sleep.gotoAndStop(2);
  sleep.play();
  for (int i = 0; i < 8; ++i) p.step();
  ASSERT_EQ(sleep.currentFrame(), 8);
  game::findPart(p.root(), game::inst::kEnding).play();
  p.step();
  EXPECT_GE(audio.loops["boss"], 65535);
  EXPECT_GE(audio.loops["ending"], 65535);
  EXPECT_EQ(audio.loops["victory"], 1);
  EXPECT_EQ(game::pathReports(), 0);
}

}  // namespace
