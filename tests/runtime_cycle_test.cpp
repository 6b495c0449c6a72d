// The frame cycle, timeline operations and display-list changes, checked by
// probes that record what ran in which order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "runtime/player.h"

namespace {

using rt::Handlers;
using rt::Library;
using rt::Placement;
using rt::Ref;

struct Log {
  std::vector<std::string> lines;
  rt::Script say(std::string s) {
    return [this, s](Ref) { lines.push_back(s); };
  }
  std::vector<std::string> take() { return std::exchange(lines, {}); }
};

Handlers probe(Log& log, const std::string& name) {
  Handlers h;
  h.load = log.say("load " + name);
  h.enterFrame = log.say("ef " + name);
  return h;
}

// _root (2 frames, playing): "a" on both frames holds "c"; "b" only on 2.
struct CycleFixture : ::testing::Test {
  Library lib;
  Log log;
  std::unique_ptr<rt::Player> player;

  void SetUp() override {
    auto& root = lib.clip("_root", 2);
    root.script(1, [this](Ref self) {
      log.lines.push_back("R1");
      self.setOnEnterFrame(log.say("tick"));
    });
    root.script(2, log.say("R2"));
    root.place(Placement{.depth = 1, .name = "a", .symbol = "A", .first = 1, .last = 2, .handlers = probe(log, "a")});
    root.place(Placement{.depth = 2, .name = "b", .symbol = "B", .first = 2, .last = 2, .handlers = probe(log, "b")});
    auto& a = lib.clip("A", 2);
    a.script(1, log.say("A1")).script(2, log.say("A2"));
    a.place(Placement{.depth = 1, .name = "c", .symbol = "C", .first = 1, .last = 2, .handlers = probe(log, "c")});
    lib.clip("B", 1).script(1, log.say("B1"));
    lib.clip("C", 1);
    player = std::make_unique<rt::Player>(lib, rt::PlayerOptions{});
  }
};

TEST_F(CycleFixture, RunsEachPhaseInOrder) {
  player->start();
  EXPECT_EQ(log.take(), (std::vector<std::string>{"R1", "A1", "load a", "load c"}));
  struct Case {
    const char* what;
    std::vector<std::string> want;
  } cases[] = {
      // The new frame's script first, then the first frame of what it
      // placed, then the clips already there; loads; per-frame newest first
      // with the new "b" skipped and the main timeline last.
      {"enter frame 2", {"R2", "B1", "A2", "load b", "ef c", "ef a", "tick"}},
      // "b" leaves; "a" and its child "c" stay the same instances.
      {"wrap to frame 1", {"R1", "A1", "ef c", "ef a", "tick"}},
      // A fresh "b" is newer than "a", so it runs first from its second frame.
      {"frame 2 again", {"R2", "B1", "A2", "load b", "ef c", "ef a", "tick"}},
  };
  for (auto& c : cases) {
    player->step();
    EXPECT_EQ(log.take(), c.want) << c.what;
  }
}

TEST_F(CycleFixture, GotoActsAtOnce) {
  player->start();
  log.take();
  Ref root = player->root();
  Ref a = root.child("a");
  a.set("kept", 7);
  root.gotoAndStop(2);
  // Target frame's script, then the new child's first frame, then its load.
  EXPECT_EQ(log.take(), (std::vector<std::string>{"R2", "B1", "load b"}));
  EXPECT_TRUE(root.child("b").valid());
  EXPECT_EQ(root.child("a").num("kept"), 7) << "a placement spanning both frames keeps its instance";
  root.gotoAndStop(2);
  EXPECT_TRUE(log.take().empty()) << "a goto to the frame shown runs nothing";
  Ref b = root.child("b");
  root.gotoAndStop(1);
  EXPECT_FALSE(b.valid()) << "a child absent from the target frame leaves at once";
  EXPECT_EQ(log.take(), (std::vector<std::string>{"R1"}));
  player->step();  // the main timeline was stopped by the goto; "a" plays on
  EXPECT_EQ(log.take(), (std::vector<std::string>{"A2", "ef c", "ef a", "tick"}));
  root.gotoAndPlay(2);
  log.take();
  player->step();
  EXPECT_EQ(root.currentFrame(), 1) << "gotoAndPlay keeps playing and wraps";
}

TEST_F(CycleFixture, LabelsAndMissingTargetsAreQuiet) {
  lib.mutableFind("_root")->label(2, "second");
  player->start();
  Ref root = player->root();
  root.gotoAndStop("SECOND");
  EXPECT_EQ(root.currentFrame(), 2) << "labels match without regard to case";
  root.gotoAndStop("nowhere");
  EXPECT_EQ(root.currentFrame(), 2);
  Ref none = root.find("a.nothing.deeper");
  EXPECT_FALSE(none.valid());
  none.gotoAndStop(2);
  none.set("x", 1);
  EXPECT_TRUE(none.get("x").isUndefined());
  EXPECT_TRUE(none.bounds(root).empty);
  EXPECT_FALSE(none.hitTest(root));
}

TEST(Cycle, AFrameCreatesItsInstancesInIncreasingDepth) {
  Library lib;
  Log log;
  auto& root = lib.clip("_root", 1);
  lib.clip("K", 1);
  // Defined out of depth order on purpose.
  for (int depth : {2, 7, 1})
    root.place(Placement{.depth = depth,
                         .name = "d" + std::to_string(depth),
                         .symbol = "K",
                         .handlers = probe(log, std::to_string(depth))});
  rt::Player p(lib, {});
  p.start();
  EXPECT_EQ(log.take(), (std::vector<std::string>{"load 1", "load 2", "load 7"}));
  p.step();
  EXPECT_EQ(log.take(), (std::vector<std::string>{"ef 7", "ef 2", "ef 1"})) << "higher depths run first";
}

// --- display list -------------------------------------------------------------------

struct ListFixture : ::testing::Test {
  Library lib;
  std::unique_ptr<rt::Player> player;
  int ticks = 0;

  void SetUp() override {
    auto& root = lib.clip("_root", 3);
    root.stopEveryFrame();
    Handlers h;
    h.enterFrame = [this](Ref self) {
      ++ticks;
      self.set("n", self.num("n") + 1);
    };
    root.place(Placement{.depth = 5, .name = "src", .symbol = "Three", .first = 1, .last = 2, .handlers = h});
    root.place(Placement{
        .depth = 9, .name = "tween", .symbol = "Box", .first = 1, .last = 3, .keys = {{1, {.x = 0}}, {3, {.x = 100}}}});
    auto& three = lib.clip("Three", 3);
    three.stopEveryFrame();
    lib.drawing("Box", "", rt::Rect::of(-10, 10, -5, 5));
    lib.clip("BoxClip", 1).place(Placement{.symbol = "Box"});
    lib.linkage("boxclip", "BoxClip");
    player = std::make_unique<rt::Player>(lib, rt::PlayerOptions{});
    player->start();
  }
};

TEST_F(ListFixture, DuplicateCopiesHandlersAndStartsOnFrameOne) {
  Ref root = player->root();
  Ref src = root.child("src");
  src.gotoAndStop(3);
  src.setX(42);
  Ref dup = src.duplicate("copy1", 1);
  ASSERT_TRUE(dup.valid());
  EXPECT_EQ(dup.currentFrame(), 1);
  EXPECT_EQ(dup.x(), 42) << "the copy takes the original's transform";
  EXPECT_TRUE(dup.get("n").isUndefined()) << "variables are not copied";
  player->step();
  EXPECT_EQ(dup.num("n"), 1) << "handlers are copied";
  EXPECT_EQ(ticks, 2);
}

TEST_F(ListFixture, ScriptDepthsReplaceAndSitAboveTheTimeline) {
  Ref root = player->root();
  Ref first = root.child("src").duplicate("one", 1);
  Ref second = root.child("src").duplicate("two", 1);
  EXPECT_FALSE(first.valid()) << "a script depth already taken is replaced";
  EXPECT_TRUE(second.valid());
  // Draw order: timeline placements first, whatever their depth.
  struct Order : rt::DrawSink {
    std::vector<double> xs;
    bool beginGroup(double, bool) override { return true; }
    void endGroup() override {}
    void drawArt(const rt::Symbol&, const rt::Matrix& m, int32_t) override { xs.push_back(m.tx); }
    void drawText(const rt::Symbol&, const std::string&, const rt::Matrix&) override {}
  } order;
  Ref made = root.attach("boxclip", "made", 0);
  ASSERT_TRUE(made.valid());
  made.setX(77);
  root.child("tween").setX(-1);
  player->draw(order);
  EXPECT_EQ(order.xs, (std::vector<double>{-1, 77})) << "depth 0 by script draws above timeline depth 9";
  EXPECT_FALSE(root.attach("no such linkage", "x", 4).valid());
}

// "name a b c d tx ty" of a leaf, every digit, so that a leaf told ahead
// and the one drawn match only when their matrices do.
std::string leafAt(const std::string& what, const rt::Matrix& m) {
  char buf[256];
  std::snprintf(buf, sizeof buf, " %.17g %.17g %.17g %.17g %.17g %.17g", m.a, m.b, m.c, m.d, m.tx, m.ty);
  return what + buf;
}

// The leaves a frame draws.
struct Seen : rt::DrawSink {
  std::vector<std::string> items;
  bool beginGroup(double, bool) override { return true; }
  void endGroup() override {}
  void drawArt(const rt::Symbol& s, const rt::Matrix& m, int32_t) override { items.push_back(leafAt(s.name, m)); }
  void drawText(const rt::Symbol& s, const std::string& t, const rt::Matrix& m) override {
    items.push_back(leafAt(s.name + ":" + t, m));
  }
};

// The leaves Player::upcoming tells, in the same form.
struct Ahead {
  std::vector<std::string> items;    // new instances
  std::vector<std::string> resized;  // staying, at the next frame's size
  explicit Ahead(const rt::Player& p) {
    for (const rt::Upcoming& u : p.upcoming()) {
      const bool text = u.symbol->kind == rt::SymbolKind::Text;
      (u.kept ? resized : items)
          .push_back(leafAt(text ? u.symbol->name + ":" + u.symbol->text : u.symbol->name, u.matrix));
    }
  }
};

// What the next frame adds, told before it comes, is what it then draws of
// its new instances, matrix for matrix: the main timeline's next screen,
// and inside it the next frame of each clip playing.
TEST(Upcoming, IsWhatTheNextFrameAdds) {
  Library lib;
  auto& root = lib.clip("_root", 3);
  root.stopEveryFrame();
  for (const char* d : {"kept", "new", "inner", "later", "hidden", "grow"})
    lib.drawing(d, "", rt::Rect::of(0, 10, 0, 10));
  lib.text("label", rt::Rect::of(0, 50, 0, 20), "Hello");
  lib.field("score", rt::Rect::of(0, 50, 0, 20), "n");
  auto& holder = lib.clip("holder", 2);  // playing
  holder.place(Placement{.depth = 1, .symbol = "inner", .tf = {.x = 5, .rotation = 30}});
  holder.place(Placement{.depth = 2, .symbol = "later", .first = 2, .last = 2});
  auto& still = lib.clip("still", 2);  // stopped: its next frame comes only if a script says
  still.stopEveryFrame();
  still.place(Placement{.depth = 1, .symbol = "later", .first = 2, .last = 2});
  root.place(Placement{.depth = 1, .symbol = "kept", .first = 1, .last = 2});
  root.place(Placement{.depth = 2, .symbol = "new", .first = 2, .last = 2, .tf = {.x = 10.25, .y = 3}});
  root.place(
      Placement{.depth = 3, .name = "h", .symbol = "holder", .first = 2, .last = 3, .tf = {.x = 100, .xscale = 200}});
  root.place(Placement{.depth = 8, .name = "s", .symbol = "still", .first = 2, .last = 3});
  root.place(Placement{.depth = 4, .symbol = "hidden", .first = 2, .last = 2, .tf = {.visible = false}});
  root.place(Placement{.depth = 5, .symbol = "label", .first = 2, .last = 2, .tf = {.y = 40}});
  root.place(Placement{.depth = 6, .symbol = "score", .first = 2, .last = 2});
  root.place(Placement{.depth = 7,
                       .symbol = "kept",
                       .first = 1,
                       .last = 3,
                       .keys = {{1, {.x = 0}}, {3, {.x = 100}}}});  // moving, but kept
  root.place(Placement{.depth = 9,
                       .symbol = "grow",
                       .first = 1,
                       .last = 3,
                       .keys = {{1, {.xscale = 100}}, {3, {.xscale = 300}}}});  // kept, growing
  rt::Player p(lib, {});
  p.start();
  Ahead ahead(p);
  p.root().gotoAndStop(2);
  Seen entered;
  p.draw(entered);
  std::vector<std::string> added;
  for (auto& item : entered.items)
    if (item.rfind("kept ", 0) != 0 && item.rfind("score:", 0) != 0 && item.rfind("grow ", 0) != 0)
      added.push_back(item);
  EXPECT_EQ(ahead.items, added) << "a kept instance, a hidden one and a bound field are not told";
  ASSERT_EQ(ahead.resized.size(), 1u) << "only the kept one tweened to a new size";
  EXPECT_NE(std::find(entered.items.begin(), entered.items.end(), ahead.resized[0]), entered.items.end())
      << ahead.resized[0];
  ASSERT_EQ(ahead.items.size(), 3u);
  EXPECT_EQ(ahead.items[2].rfind("label:Hello", 0), 0u);

  // On the main timeline's frame 2, whose next adds nothing: the playing
  // holder's next frame, where it stands; not the stopped one's.
  Ahead inner(p);
  Ref holderClip = p.root().child("h");
  ASSERT_TRUE(holderClip.valid());
  holderClip.gotoAndStop(2);
  Seen later;
  p.draw(later);
  ASSERT_EQ(inner.items.size(), 1u);
  EXPECT_NE(std::find(later.items.begin(), later.items.end(), inner.items[0]), later.items.end()) << inner.items[0];

  // A clip at its last frame goes on to its first.
  p.root().gotoAndStop(3);
  Ahead wrapped(p);
  EXPECT_TRUE(std::any_of(wrapped.items.begin(), wrapped.items.end(),
                          [](const std::string& i) { return i.rfind("kept ", 0) == 0; }));

  // A frame foreseen past the next one is told after it, as entering it
  // draws it, until the timeline next moves.
  p.root().gotoAndStop(1);
  p.root().foresee(3);
  Ahead foreseen(p);
  ASSERT_EQ(foreseen.items.size(), ahead.items.size() + 1) << "frame 3 adds the holder's inner drawing to frame 1";
  // Those of the foreseen frame come as later than the next.
  const std::vector<rt::Upcoming> flagged = p.upcoming();
  const size_t next = ahead.items.size() + ahead.resized.size();
  ASSERT_GT(flagged.size(), next);
  for (size_t i = 0; i < flagged.size(); ++i) EXPECT_EQ(flagged[i].foreseen, i >= next) << i;
  p.root().gotoAndStop(3);
  Seen third;
  p.draw(third);
  EXPECT_NE(std::find(third.items.begin(), third.items.end(), foreseen.items.back()), third.items.end())
      << foreseen.items.back();
  p.root().gotoAndStop(1);
  Ahead forgotten(p);
  EXPECT_EQ(forgotten.items, ahead.items);

  // A stopped clip's next frame, foreseen, is told.
  p.root().gotoAndStop(2);
  p.root().child("h").gotoAndStop(1);
  Ahead before(p);
  for (Ref c : {p.root().child("h"), p.root().child("s")}) ASSERT_TRUE(c.valid());
  p.root().child("s").foresee(2);
  Ahead told(p);
  ASSERT_EQ(told.items.size(), before.items.size() + 1);
  EXPECT_EQ(told.items.back().rfind("later ", 0), 0u) << told.items.back();
}

// A clip under 100 % comes as a group; a blinking one even at 0, with the
// fact that it blinks, and a group the sink refuses is skipped whole.
TEST(DrawGroups, TellAlphaAndBlinking) {
  struct Told : rt::DrawSink {
    bool shows = true;
    std::vector<std::string> calls;
    bool beginGroup(double alpha, bool blinks) override {
      calls.push_back((blinks ? "blinking " : "group ") + std::to_string(alpha));
      return shows;
    }
    void endGroup() override { calls.push_back("end"); }
    void drawArt(const rt::Symbol& s, const rt::Matrix&, int32_t) override { calls.push_back(s.name); }
    void drawText(const rt::Symbol&, const std::string&, const rt::Matrix&) override {}
  };
  const std::string blinkOut = "blinking " + std::to_string(0.0), fainter = "group " + std::to_string(0.4);
  struct Case {
    bool blinks;
    double alpha;
    bool shows;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {false, 100, true, {"dot"}},   {false, 40, true, {fainter, "dot", "end"}},
      {false, 40, false, {fainter}}, {false, 0, true, {}},
      {true, 100, true, {"dot"}},    {true, 0, true, {blinkOut, "dot", "end"}},
      {true, 0, false, {blinkOut}},  {true, -20, true, {blinkOut, "dot", "end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.blinks ? "blinking" : "steady") + " at " + std::to_string(c.alpha) +
                 (c.shows ? "" : ", refused"));
    Library lib;
    lib.drawing("dot", "", rt::Rect::of(0, 10, 0, 10));
    rt::Symbol& holder = lib.clip("holder", 1);
    holder.place(Placement{.depth = 1, .symbol = "dot"});
    holder.blinks = c.blinks;
    lib.clip("_root", 1).place(Placement{.depth = 1, .symbol = "holder", .tf = {.alpha = c.alpha}});
    rt::Player p(lib, {});
    p.start();
    Told told;
    told.shows = c.shows;
    p.draw(told);
    EXPECT_EQ(told.calls, c.calls);
  }
}

TEST_F(ListFixture, ScriptMadeClipsSurviveFrameChanges) {
  Ref root = player->root();
  Ref holder = root.createEmpty("mcu", 10);
  Ref src = root.child("src");
  root.gotoAndStop(3);
  EXPECT_FALSE(src.valid()) << "timeline clip leaves with its frame";
  EXPECT_TRUE(holder.valid()) << "script-made clip stays";
  holder.remove();
  EXPECT_FALSE(holder.valid());
  EXPECT_FALSE(root.child("mcu").valid());
  holder.remove();  // twice is harmless
  root.remove();    // the main timeline cannot be removed
  EXPECT_TRUE(root.valid());
}

TEST_F(ListFixture, ScriptWrittenTransformIsNoLongerAnimated) {
  Ref root = player->root();
  Ref tween = root.child("tween");
  root.gotoAndStop(2);
  EXPECT_DOUBLE_EQ(tween.x(), 50) << "motion between keyframes is interpolated";
  tween.setY(7);
  root.gotoAndStop(3);
  EXPECT_DOUBLE_EQ(tween.x(), 100) << "x is still the timeline's";
  EXPECT_DOUBLE_EQ(tween.y(), 7) << "y was written by a script";
  tween.setX(-3);
  root.gotoAndStop(1);
  EXPECT_DOUBLE_EQ(tween.x(), -3);
}

// Alpha is locked like the other properties: a fade on the timeline stops
// for a clip whose _alpha a script has set, and a goto does not undo it.
TEST(Cycle, ScriptWrittenAlphaIsNoLongerFaded) {
  rt::Library lib;
  auto& root = lib.clip("_root", 3);
  root.stopEveryFrame();
  lib.drawing("Box", "", rt::Rect::of(-10, 10, -5, 5));
  root.place(Placement{
      .depth = 1, .name = "fade", .symbol = "Box", .last = 3, .keys = {{1, {.alpha = 0}}, {3, {.alpha = 100}}}});
  root.place(Placement{
      .depth = 2, .name = "free", .symbol = "Box", .last = 3, .keys = {{1, {.alpha = 0}}, {3, {.alpha = 100}}}});
  rt::Player player(lib, rt::PlayerOptions{});
  player.start();
  Ref r = player.root();
  r.child("fade").setAlpha(40);
  r.gotoAndStop(2);
  EXPECT_DOUBLE_EQ(r.child("free").num("_alpha"), 50) << "untouched: still tweened";
  EXPECT_DOUBLE_EQ(r.child("fade").num("_alpha"), 40);
  r.gotoAndStop(3);
  EXPECT_DOUBLE_EQ(r.child("fade").num("_alpha"), 40);
  r.gotoAndStop(1);
  EXPECT_DOUBLE_EQ(r.child("fade").num("_alpha"), 40);
  EXPECT_DOUBLE_EQ(r.child("fade").x(), 0) << "only the written property is locked";
}

TEST_F(ListFixture, RemovedDuringTheCycleIsSkipped) {
  Ref root = player->root();
  Ref src = root.child("src");
  Ref dup = src.duplicate("d", 2);
  // The newer clip removes the older one during the per-frame walk.
  dup.setOnEnterFrame([src](Ref) { src.remove(); });
  ticks = 0;
  player->step();
  EXPECT_EQ(ticks, 1) << "only the duplicate's copied handler ran; src was removed before its turn";
  EXPECT_FALSE(src.valid());
}

// --- buttons and keys ----------------------------------------------------------------

TEST(Input, PressGoesToTheTopmostVisibleButton) {
  Library lib;
  lib.clip("_root", 1);
  lib.drawing("Box", "", rt::Rect::of(0, 100, 0, 100));
  auto& btn = lib.clip("Btn", 1);
  btn.place(Placement{.symbol = "Box"});
  std::vector<std::string> got;
  auto button = [&](const std::string& n) {
    Handlers h;
    h.press = [&got, n](Ref) { got.push_back("press " + n); };
    h.release = [&got, n](Ref) { got.push_back("release " + n); };
    h.rollOver = [&got, n](Ref) { got.push_back("over " + n); };
    h.rollOut = [&got, n](Ref) { got.push_back("out " + n); };
    return h;
  };
  auto& root = *lib.mutableFind("_root");
  root.place(Placement{.depth = 1, .name = "low", .symbol = "Btn", .handlers = button("low")});
  root.place(Placement{.depth = 2, .name = "high", .symbol = "Btn", .tf = {.x = 50}, .handlers = button("high")});
  rt::Player p(lib, {});
  p.start();
  p.mouseMove(75, 50);
  p.mouseDown();
  p.mouseUp();
  p.mouseMove(25, 50);
  p.root().child("high").setVisible(false);
  p.mouseMove(75, 50);
  p.mouseDown();
  p.mouseMove(300, 300);
  p.mouseUp();
  EXPECT_EQ(got, (std::vector<std::string>{"over high", "press high", "release high", "out high", "over low",
                                           "press low", "out low"}))
      << "release outside the button is not a release";
}

TEST(Input, KeysReachHandlersBetweenFrames) {
  Library lib;
  auto& root = lib.clip("_root", 1);
  std::vector<int> codes;
  Handlers h;
  h.keyDown = [&](Ref self) { codes.push_back(self.player().keyCode()); };
  h.keyUp = [&](Ref self) { codes.push_back(-self.player().keyCode()); };
  root.place(Placement{.depth = 1, .name = "k", .symbol = "K", .handlers = h});
  lib.clip("K", 1);
  rt::Player p(lib, {});
  p.start();
  p.keyDown(81);
  EXPECT_TRUE(p.keyIsDown(81));
  p.keyUp(81);
  EXPECT_FALSE(p.keyIsDown(81));
  EXPECT_EQ(codes, (std::vector<int>{81, -81}));
}

}  // namespace

// What the sound device was told, in order; only voices still playing stay.
struct FakeAudio : rt::AudioDevice {
  std::vector<std::string> said;
  std::map<int, std::string> playing;
  int next = 1;
  int start(const std::string& linkage, double, int) override {
    said.push_back("start " + linkage);
    playing[next] = linkage;
    return next++;
  }
  void stop(int v) override { playing.erase(v); }
  void stopAll() override {
    said.push_back("stopall");
    playing.clear();
  }
  int playMusic(const std::string& path, bool& ok) override {
    ok = true;
    said.push_back("music " + path.substr(path.rfind('/') + 1));
    playing[next] = path.substr(path.rfind('/') + 1);
    return next++;
  }
  std::vector<std::string> heard() const {
    std::vector<std::string> out;
    for (auto& [v, s] : playing) out.push_back(s);
    return out;
  }
};

// A frame's music and a loaded file's music begin after the scripts of the
// cycle that entered the frame, so a stop of every sound in that cycle
// leaves them playing; sounds started by scripts stay immediate.
TEST(Sound, FrameMusicStartsAfterTheCyclesScripts) {
  struct Case {
    const char* what;
    bool stopAfterGoto;  // the leaving clip stops every sound after its goto
    bool stopMusic;      // the entry stops its own music before the cycle ends
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {"goto then stop all", true, false, {"theme", "tune.ogg"}},
      {"no stop", false, false, {"click", "theme", "tune.ogg"}},
      {"music stopped by its own entry", false, true, {"click", "tune.ogg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Library lib;
    std::shared_ptr<rt::Sound> theme;
    auto& root = lib.clip("_root", 2);
    root.stopEveryFrame();
    root.script(2, [&](Ref self) {
      theme = self.player().newSound();
      theme->attachSound("theme");
      self.player().startWithFrame(theme, 0, 9);
      rt::Ref holder = self.createEmpty("mcu", 10);
      holder.loadMovie("old.ogg");
      holder.loadMovie("tune.ogg");  // only the last load of a cycle plays
      if (c.stopMusic) theme->stop();
    });
    auto& leaver = lib.clip("Leaver", 2);
    leaver.script(2, [&](Ref self) {
      auto click = self.player().newSound();
      click->attachSound("click");
      click->start();
      self.root().gotoAndStop(2);
      if (c.stopAfterGoto) self.player().stopAllSounds();
      self.stop();
    });
    root.place(Placement{.depth = 1, .name = "l", .symbol = "Leaver", .first = 1, .last = 2});
    FakeAudio audio;
    rt::Player p(lib, rt::PlayerOptions{.audio = &audio});
    p.start();
    p.step();
    EXPECT_EQ(audio.heard(), c.heard);
    EXPECT_EQ(std::count(audio.said.begin(), audio.said.end(), "music old.ogg"), 0);
  }
}
