// Frame 3, "menu": the title screen with its five buttons, the options panel
// `sounder` and the black transition `mission` that PLAY runs into stage 1.
#include <string>
#include <vector>

#include "game/game.h"
#include "game/names.h"
#include "game/screens.h"
#include "game/screens_button.h"
#include "runtime/player.h"

namespace game {

namespace {

// Assembles the menu for frame 3: backdrop, fireflies, small print, a column of buttons, the
// options panel and the transition clip. Panel and transition are on the stage from the start, one
// hidden and the other stopped on a fully clear first frame, so a press merely reveals or plays
// them. PLAY reaches stage 1 when the transition arrives at its last frame, while LOAD and CREDITS
// jump at once. Symbols are tied together by name, so the name used to define one and the name
// used to place it must agree.
constexpr Inst kMission{"mission"};  // the briefing PLAY starts
constexpr int kMissionFrames = 131;
constexpr int kFireflyLoop = 90;

rt::Transform at(double x, double y, double xscale = 100, double yscale = 100, double alpha = 100) {
  rt::Transform t;
  t.x = x, t.y = y, t.xscale = xscale, t.yscale = yscale, t.alpha = alpha;
  return t;
}

// Fireflies drifting over the swamp behind the menu; only decoration.
void buildFireflies(rt::Library& lib) {
  lib.drawing("screens.firefly", "screens/firefly");
  rt::Symbol& s = lib.clip("screens.fireflies", kFireflyLoop);
  struct Path {
    double x0, y0, x1, y1, x2, y2;
    int shift;
  };
  const Path paths[] = {{60, 300, 95, 270, 70, 330, 0},     {140, 360, 120, 330, 165, 345, 30},
                        {400, 250, 430, 225, 455, 265, 60}, {470, 340, 445, 310, 500, 320, 15},
                        {350, 380, 375, 355, 335, 350, 45}, {520, 200, 500, 170, 530, 185, 75}};
  int d = 1;
  for (const Path& p : paths) {
    rt::Placement f{.depth = d++, .symbol = "screens.firefly", .last = kFireflyLoop, .tf = {.x = p.x0, .y = p.y0}};
    // Three points on a loop, each firefly starting at its own place on it,
    // pulsing as it goes.
    const double xs[] = {p.x0, p.x1, p.x2}, ys[] = {p.y0, p.y1, p.y2}, glow[] = {100, 35, 80};
    std::vector<rt::Keyframe> keys;
    for (int k = 0; k <= 3; ++k) {
      // Integer division puts the keys at frames 1, 30, 60 and 90. The shift picks the first
      // point: 45 / 30 gives 1, so that firefly visits points 1, 2, 0 and 1 again. Ending where it
      // began lets the loop wrap without a jump. Glow uses the same index, so brightness belongs
      // to the point and not to the time.
      int frame = 1 + (k * (kFireflyLoop - 1)) / 3;
      int i = (k + p.shift / 30) % 3;
      keys.push_back({frame, at(xs[i], ys[i], 100, 100, glow[i])});
    }
    f.keys = keys;
    s.place(f);
  }
}

void buildMission(rt::Library& lib) {
  rt::Symbol& m = lib.clip("screens.mission", kMissionFrames);
  rt::Placement black{.depth = 1, .symbol = "screens.blackStage", .last = kMissionFrames};
  // From clear at frame 1 to black at frame 35, about 3 % a frame.
  black.keys = {{1, at(0, 0, 100, 100, 0)}, {35, at(0, 0)}};
  m.place(black);
  rt::TextStyle card = rt::textStyle(24, 0xd9e8b0, rt::Align::Left, true);
  lib.text("screens.missionCard", rt::Rect::of(24, 236, 390, 419), "Murkvale  1", card);
  // The card shows on frames 36 to 130, once the black is complete, and is gone on 131, where the
  // script leaves for stage 1.
  m.place({.depth = 2, .symbol = "screens.missionCard", .first = 36, .last = kMissionFrames - 1});
  // Holds the clip on its clear frame until PLAY; otherwise it would run as soon as the title
  // opened and start stage 1 unasked.
  m.script(1, [](rt::Ref self) { self.stop(); });
  m.script(kMissionFrames, [](rt::Ref self) {
    self.stop();
    self.root().gotoAndStop(4);
  });
}

// The options panel: quality and window size. Positions are the panel's own.
void buildSounder(rt::Library& lib) {
  lib.drawing("screens.panel", "screens/options_panel");
  lib.drawing("screens.closeIdle", "screens/close_idle");
  lib.drawing("screens.closeLit", "screens/close_lit");
  lib.text("screens.qualityTitle", rt::Rect::of(0, 150, 0, 24),
           "QUALITY :", rt::textStyle(15, 0xf2e6b8, rt::Align::Left, true));
  lib.text("screens.screenTitle", rt::Rect::of(0, 150, 0, 24),
           "SCREEN :", rt::textStyle(15, 0xf2e6b8, rt::Align::Left, true));

  rt::Symbol& s = lib.clip("screens.sounder", 1);
  s.place({.depth = 1, .symbol = "screens.panel"});
  s.place({.depth = 2, .symbol = "screens.qualityTitle", .tf = {.x = 41, .y = 6}});
  s.place({.depth = 3, .symbol = "screens.screenTitle", .tf = {.x = 39, .y = 82}});

  struct Option {
    Inst name;
    const char* label;
    double x, y, width;
    rt::Script press;
  };
  // Returns a handler that holds its own copy of the pointer. A capture by reference would dangle,
  // as the handlers outlive this function; the pointer itself stays good because the arguments are
  // string literals.
  auto quality = [](const char* q) { return [q](rt::Ref self) { game::prop::kQuality.set(self.root(), q); }; };
  // The argument is the text "true" or "false", not a bool: LARGE turns full screen on and SMALL
  // turns it off.
  auto screen = [](const char* full) {
    return [full](rt::Ref self) { self.player().fscommand("FSCommand:fullscreen", full); };
  };
  const std::vector<Option> options = {
      {inst::kOptionLow, "LOW", 22, 43, 56, quality("LOW")},
      {inst::kOptionMedium, "MEDIUM", 97, 43, 70, quality("MEDIUM")},
      {inst::kOptionBest, "BEST", 174, 43, 52, quality("BEST")},
      {inst::kOptionSmall, "SMALL", 28, 116, 70, screen("false")},
      {inst::kOptionLarge, "LARGE", 143, 115, 70, screen("true")},
  };
  // The options take depths 10 to 14 and the close square 15, above the panel's drawing and titles
  // at 1 to 3.
  int d = 10;
  for (const Option& o : options) {
    LabelLook look;
    look.width = o.width;
    look.height = 24;
    look.size = 14;
    look.color = 0xfff4c8;
    // Under the pointer these labels get the highlight bar instead of the second colour, so
    // `hoverColor` is left alone.
    look.bar = true;
    const std::string sym = std::string("screens.option.") + o.name.name;
    labelButton(lib, sym, o.label, look);
    rt::Placement p{.depth = d++, .name = o.name.name, .symbol = sym, .tf = {.x = o.x, .y = o.y}};
    p.handlers = buttonHandlers(o.press);
    s.place(p);
  }

  // The close square: no label, no sound, pale yellow under the pointer.
  rt::Symbol& close = lib.clip("screens.optionsClose", 2);
  close.place({.depth = 1, .symbol = "screens.closeIdle"});
  close.place({.depth = 1, .symbol = "screens.closeLit", .first = 2, .last = 2});
  // Both frames stop, or the clip would flicker between idle and lit by itself.
  close.script(1, [](rt::Ref self) { self.stop(); });
  close.script(2, [](rt::Ref self) { self.stop(); });
  rt::Placement c{.depth = d++, .name = "close", .symbol = "screens.optionsClose", .tf = {.x = 219, .y = 4}};
  // The parent is the panel, which is hidden rather than removed so that OPTIONS can show it
  // again.
  c.handlers = buttonHandlers([](rt::Ref self) { self.parent().setVisible(false); }, false);
  s.place(c);
}

}  // namespace

void buildTitle(rt::Library& lib) {
  buildFireflies(lib);
  buildMission(lib);
  buildSounder(lib);
  lib.drawing("screens.titleBack", "screens/title_back");

  rt::Symbol& r = root(lib);
  r.place({.depth = layer::kScreenBackground, .symbol = "screens.titleBack", .first = kTitle, .last = kTitle});
  r.place({.depth = layer::kScreenBackground + 5, .symbol = "screens.fireflies", .first = kTitle, .last = kTitle});

  // "Version", a blank line, "0.5" and "Deluxe", squeezed as the title shows it.
  lib.text("screens.versionText", rt::Rect::of(0, 150, 0, 150), "Version\n\n0.5\nDeluxe",
           rt::textStyle(26, 0xc9e59c, rt::Align::Left, true));
  lib.clip("screens.version", 1).place({.depth = 1, .symbol = "screens.versionText"});
  // At this scale the 150 by 150 text box comes out 103.5 wide and 87 high.
  r.place({.depth = layer::kScreenContent,
           .name = "version",
           .symbol = "screens.version",
           .first = kTitle,
           .last = kTitle,
           .tf = {.x = 9, .y = 166, .xscale = 69, .yscale = 58}});

  lib.text("screens.makers1", rt::Rect::of(0, 200, 0, 14), "Murk Studio  \xC2\xB7  Vale Works",
           rt::textStyle(10, 0xb7c99a));
  lib.text("screens.makers2", rt::Rect::of(0, 260, 0, 14), "\xC2\xA9 the Murkvale team  \xC2\xB7  murkvale.example",
           rt::textStyle(10, 0x8fa37a));
  r.place({.depth = layer::kScreenContent + 1,
           .symbol = "screens.makers1",
           .first = kTitle,
           .last = kTitle,
           .tf = {.x = 3, .y = 387}});
  r.place({.depth = layer::kScreenContent + 2,
           .symbol = "screens.makers2",
           .first = kTitle,
           .last = kTitle,
           .tf = {.x = 5, .y = 415}});

  struct Entry {
    const char* name;
    const char* label;
    double y;
    rt::Script press;
  };
  const std::vector<Entry> menu = {
      {"play", "PLAY", 209,
       [](rt::Ref self) {
         rt::Ref root = self.root();
         // Has to come before startSound, or it would cut off the bang too.
         self.player().stopAllSounds();
         var::kPlayBang.set(root, startSound(root, kBangSound).object<rt::Sound>());
         // Cleared here so that a value left by an earlier game does not carry into the new one.
         var::kDead.set(root, false);
         findPart(root, kMission).play();
       }},
      {"load", "LOAD", 251, [](rt::Ref self) { self.root().gotoAndStop("sar"); }},
      {"options", "OPTIONS", 293, [](rt::Ref self) { find(self.root(), inst::kOptions).setVisible(true); }},
      {"credits", "CREDITS", 334,
       [](rt::Ref self) {
         self.player().stopAllSounds();
         self.root().gotoAndStop(19);
       }},
      {"exit", "EXIT", 376, [](rt::Ref self) { self.player().fscommand("FSCommand:quit", ""); }},
  };
  int d = layer::kScreenButtons;
  for (const Entry& e : menu) {
    const std::string sym = std::string("screens.menu.") + e.name;
    menuButton(lib, sym, e.label);
    // The bars are 36 high and their tops 41 or 42 apart, which leaves a gap of 5 or 6 between
    // them.
    rt::Placement p{
        .depth = d++, .name = e.name, .symbol = sym, .first = kTitle, .last = kTitle, .tf = {.x = 215, .y = e.y}};
    p.handlers = buttonHandlers(e.press);
    r.place(p);
  }

  // Hidden until OPTIONS; the title's entry hides it again every time.
  rt::Placement panel{.depth = layer::kScreenPanel,
                      .name = inst::kOptions.name,
                      .symbol = "screens.sounder",
                      .first = kTitle,
                      .last = kTitle,
                      .tf = {.x = -26, .y = 189}};
  panel.tf.visible = false;
  r.place(panel);
  // Depth 380 lies over the buttons from 200 and the panel at 300, so the fade covers them all.
  r.place({.depth = layer::kScreenCover - 10,
           .name = kMission.name,
           .symbol = "screens.mission",
           .first = kTitle,
           .last = kTitle});
}

}  // namespace game
