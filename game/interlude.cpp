// The six interludes between stages and the load screen: the score, GO,
// MENU and SAVE; and on the load screen SAVE and LOAD over the two records.
#include <cmath>
#include <string>

#include "game/flow.h"
#include "game/game.h"
#include "game/names.h"
#include "game/screens_button.h"
#include "runtime/player.h"

namespace game {

namespace {

// Root depths of these screens, within the screens' bands.
namespace depth {
constexpr int kBackground = layer::kScreenBackground;
constexpr int kLife = layer::kScreenBackground + 5;
constexpr int kPlaque = layer::kScreenContent;
constexpr int kTexts = layer::kScreenContent + 10;
constexpr int kButtons = layer::kScreenContent + 20;
constexpr int kHidden = layer::kScreenButtons;  // the hidden fields, below the stage
constexpr int kFadeOut = layer::kScreenCover;
}  // namespace depth

// The fade-out GO plays. The load screen's hidden texts, what SAVE writes
// and LOAD reads, are `inst::kLevelField` and `inst::kScoreField`.
constexpr Inst kFadeOutClip{"mmm"};

// Hidden items sit below the stage, where the mask hides them.
constexpr double kHiddenY = 480;

// The black fade-out GO starts: nine frames, the last one entering the next
// stage.
void buildFadeOut(rt::Library& lib) {
  rt::Symbol& m = lib.clip("flow.fadeOut", 9);
  const double alpha[] = {12, 24, 41, 58, 78, 88, 94, 100};  // frames 2 to 9
  rt::Placement p;
  p.depth = 1;
  p.symbol = "flow.black";
  p.first = 2;
  p.last = 9;
  for (int f = 2; f <= 9; ++f) {
    rt::Keyframe k;
    k.frame = f;
    k.tf.alpha = alpha[f - 2];
    p.keys.push_back(k);
  }
  m.place(p);
  m.script(1, [](rt::Ref self) { self.stop(); });
  m.script(9, [](rt::Ref self) { self.root().nextFrame(); });
}

// The night swamp's small life: fireflies drifting over the water and a
// frog on its lily pad that blinks now and then.
void buildSwampLife(rt::Library& lib) {
  lib.drawing("flow.firefly", "flow/firefly");
  lib.drawing("flow.frogPad", "flow/frog_pad");
  lib.drawing("flow.frogBlink", "flow/frog_blink");
  constexpr int kLoop = 120;
  rt::Symbol& s = lib.clip("flow.swampLife", kLoop);
  struct Path {
    double x[4], y[4], a[4];
  };
  const Path flies[] = {
      {{62, 96, 130, 62}, {250, 222, 260, 250}, {20, 100, 50, 20}},
      {{470, 432, 455, 470}, {160, 190, 136, 160}, {90, 30, 100, 90}},
      {{300, 332, 270, 300}, {120, 96, 84, 120}, {40, 100, 20, 40}},
      {{505, 520, 480, 505}, {300, 262, 286, 300}, {100, 40, 80, 100}},
      {{150, 182, 196, 150}, {96, 130, 80, 96}, {60, 20, 100, 60}},
  };
  int d = 1;
  for (const Path& fp : flies) {
    rt::Placement p;
    p.depth = d++;
    p.symbol = "flow.firefly";
    p.first = 1;
    p.last = kLoop;
    const int at[] = {1, 40, 80, kLoop};
    for (int i = 0; i < 4; ++i) {
      rt::Keyframe k;
      k.frame = at[i];
      k.tf.x = fp.x[i];
      k.tf.y = fp.y[i];
      k.tf.alpha = fp.a[i];
      p.keys.push_back(k);
    }
    s.place(p);
  }
  rt::Placement frog;
  frog.depth = 10;
  frog.symbol = "flow.frogPad";
  frog.first = 1;
  frog.last = kLoop;
  frog.tf.x = 70;
  frog.tf.y = 404;
  s.place(frog);
  rt::Placement lids = frog;
  lids.depth = 11;
  lids.symbol = "flow.frogBlink";
  lids.first = 60;
  lids.last = 64;
  s.place(lids);
}

rt::Placement button(const std::string& name, const std::string& symbol, int frame, double x, double y,
                     rt::Script press, rt::Script release = {}) {
  rt::Placement p{.depth = depth::kButtons + (y > 330   ? 2
                                              : y > 280 ? 1
                                                        : 0),
                  .name = name,
                  .symbol = symbol,
                  .first = frame,
                  .last = frame,
                  .tf = {.x = x, .y = y}};
  p.handlers = buttonHandlers(std::move(press));
  p.handlers.release = std::move(release);
  return p;
}

void toTitle(rt::Ref self) { self.root().gotoAndStop(kTitle); }

// The hidden copies of the state that the screens carry below the stage.
void placeHiddenFields(rt::Symbol& r, int frame, std::initializer_list<const char*> vars) {
  int d = depth::kHidden + 10;
  double x = 10;
  for (const char* v : vars) {
    r.place({.depth = d++,
             .symbol = std::string("flow.field.") + v,
             .first = frame,
             .last = frame,
             .tf = {.x = x, .y = kHiddenY + 30}});
    x += 100;
  }
}

// LOAD's level text picks the interlude to resume at; anything but 1 to 6
// leaves the player here.
void resumeFromRecord(rt::Ref self) {
  rt::Ref root = self.root();
  double level = rt::parseNumber(game::prop::kText.of(findPart(root, inst::kLevelField)));
  for (int k = 1; k <= 6; ++k)
    if (level == k) {
      root.gotoAndStop("l_" + std::to_string(k));
      return;
    }
}

}  // namespace

void buildInterludes(rt::Library& lib) {
  buildFadeOut(lib);
  buildSwampLife(lib);
  lib.drawing("flow.swampBack", "flow/swamp_back");
  lib.drawing("flow.scorePlaque", "flow/score_plaque");
  lib.drawing("flow.loadPlaque", "flow/load_plaque");
  lib.text("flow.yourScore", rt::Rect::of(0, 126, 0, 26), "Your Score",
           rt::textStyle(20, 0xeaf5d0, rt::Align::Left, true));
  lib.field("flow.scoreField", rt::Rect::of(0, 96, 0, 34), var::kScore.name,
            rt::textStyle(26, 0xffa63d, rt::Align::Center, true));
  // Unbound hidden fields: the score copy and the load screen's two texts.
  lib.text("flow.hiddenText", rt::Rect::of(0, 90, 0, 16), "", rt::textStyle(10, 0xffffff));
  for (const char* v : {var::kLevelReached.name, var::kLoadedScore.name, var::kCameFrom.name, var::kScore.name})
    lib.field(std::string("flow.field.") + v, rt::Rect::of(0, 90, 0, 16), v, rt::textStyle(10, 0xffffff));

  const std::string go = menuButton(lib, "flow.button.go", "GO");
  const std::string menu = menuButton(lib, "flow.button.menu", "MENU");
  const std::string save = menuButton(lib, "flow.button.save", "SAVE");
  const std::string load = menuButton(lib, "flow.button.load", "LOAD");

  rt::Symbol& r = root(lib);
  for (int f : kInterludes) {
    r.place({.depth = depth::kBackground, .symbol = "flow.swampBack", .first = f, .last = f});
    r.place({.depth = depth::kLife, .symbol = "flow.swampLife", .first = f, .last = f});
    r.place({.depth = depth::kPlaque, .symbol = "flow.scorePlaque", .first = f, .last = f, .tf = {.x = 196, .y = 178}});
    r.place({.depth = depth::kTexts, .symbol = "flow.yourScore", .first = f, .last = f, .tf = {.x = 221, .y = 197}});
    r.place(
        {.depth = depth::kTexts + 1, .symbol = "flow.scoreField", .first = f, .last = f, .tf = {.x = 351, .y = 191}});
    r.place(button("go", go, f, 217, 257, [](rt::Ref self) { findPart(self.root(), kFadeOutClip).play(); }));
    r.place(button("menu", menu, f, 217, 303, toTitle));
    r.place(button("save", save, f, 217, 348, [](rt::Ref self) { self.root().gotoAndStop("sar"); }));
    r.place({.depth = depth::kHidden,
             .name = inst::kScoreCopy.name,
             .symbol = "flow.hiddenText",
             .first = f,
             .last = f,
             .tf = {.x = 10, .y = kHiddenY}});
    placeHiddenFields(r, f, {var::kLevelReached.name, var::kLoadedScore.name, var::kCameFrom.name});
    r.place({.depth = depth::kFadeOut, .name = kFadeOutClip.name, .symbol = "flow.fadeOut", .first = f, .last = f});
  }

  const int f = kLoadScreen;
  r.place({.depth = depth::kBackground, .symbol = "flow.swampBack", .first = f, .last = f});
  r.place({.depth = depth::kLife, .symbol = "flow.swampLife", .first = f, .last = f});
  r.place({.depth = depth::kPlaque, .symbol = "flow.loadPlaque", .first = f, .last = f, .tf = {.x = 196, .y = 246}});
  r.place(button(
      "save", save, f, 217, 261,
      // Reached from an interlude, SAVE takes that interlude's progress;
      // reached from the title, it writes back what was read.
      [](rt::Ref self) {
        rt::Ref root = self.root();
        if (!rt::equals(var::kCameFrom.value(root), rt::Value(1))) return;
        game::prop::kText.set(findPart(root, inst::kLevelField), var::kLevelReached.value(root).str());
        game::prop::kText.set(findPart(root, inst::kScoreField), var::kScore.value(root).str());
      },
      [](rt::Ref self) {
        rt::Ref root = self.root();
        callFunction(root, var::kSaveLevel);
        callFunction(root, var::kSaveScore);
      }));
  r.place(button(
      "load", load, f, 217, 300,
      [](rt::Ref self) {
        rt::Ref root = self.root();
        // The score stays a text; later increments read it as a number
        // (quirk::kLoadedScoreStaysText).
        rt::Value score(game::prop::kText.of(findPart(root, inst::kScoreField)));
        var::kLoadedScore.set(root, score);
        var::kScore.set(root, score);
      },
      resumeFromRecord));
  r.place(button("menu", menu, f, 217, 337, toTitle));
  r.place({.depth = depth::kHidden,
           .name = inst::kLevelField.name,
           .symbol = "flow.hiddenText",
           .first = f,
           .last = f,
           .tf = {.x = 10, .y = kHiddenY}});
  r.place({.depth = depth::kHidden + 1,
           .name = inst::kScoreField.name,
           .symbol = "flow.hiddenText",
           .first = f,
           .last = f,
           .tf = {.x = 110, .y = kHiddenY}});
  placeHiddenFields(r, f, {var::kLevelReached.name, var::kScore.name, var::kLoadedScore.name, var::kCameFrom.name});
  r.place({.depth = depth::kFadeOut, .name = kFadeOutClip.name, .symbol = "flow.fadeOut", .first = f, .last = f});
}

}  // namespace game
