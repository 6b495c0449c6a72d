// The stage opening: the portal `abc`, the dimming overlay `star` with the
// resume script, the mission banner `dr` and stage 7's `startDelay`.
#include "stages/start.h"

#include <string>

#include "game/game.h"
#include "game/kind.h"
#include "game/look.h"
#include "game/names.h"
#include "runtime/clip.h"

namespace start {

namespace {

namespace inst = game::inst;

// The portal's pictures grow, fade and turn about its centre.
rt::Transform look(double scale, double alpha, double rotation = 0, double x = 0, double y = 0) {
  return {.x = x, .y = y, .xscale = scale, .yscale = scale, .rotation = rotation, .alpha = alpha};
}

// --- the portal -----------------------------------------------------------------

void freeze(rt::Ref self) {
  rt::Ref root = self.root();
  game::find(root, inst::kStartDim).play();
  for (const Write& w : frozen()) apply(root, w);
}

// Pictures of the portal; both variants share them. One turn of the swirl
// takes the 33 frames of the idle loop, so the jump from 48 back to 15 is
// seamless; the motes have six-fold symmetry and turn a sixth.
void portalPictures(rt::Symbol& s) {
  constexpr double kTurn = 360.0 / 33;
  s.place(rt::Placement{.depth = 1,
                        .symbol = "start.art.glow",
                        .first = 3,
                        .last = 85,
                        .keys = {{3, look(4, 60)},
                                 {14, look(100, 85)},
                                 {31, look(112, 100)},
                                 {48, look(100, 85)},
                                 {49, look(150, 100)},
                                 {56, look(130, 90)},
                                 {85, look(20, 0)}}});
  s.place(rt::Placement{.depth = 2,
                        .symbol = "start.art.swirl",
                        .first = 3,
                        .last = 80,
                        .keys = {{3, look(2, 100, -12 * kTurn)},
                                 {14, look(100, 100, -kTurn)},
                                 {15, look(100, 100, 0)},
                                 {48, look(100, 100, 360)},
                                 {49, look(105, 100, 0)},
                                 {60, look(120, 80, 200)},
                                 {80, look(2, 0, 420)}}});
  s.place(rt::Placement{.depth = 3,
                        .symbol = "start.art.motes",
                        .first = 3,
                        .last = 66,
                        .keys = {{3, look(2, 100, 20)},
                                 {14, look(100, 100, 1.8)},
                                 {15, look(100, 100, 0)},
                                 {48, look(100, 100, -60)},
                                 {49, look(100, 100, 0)},
                                 {66, look(170, 0, -40)}}});
  // The arrival: a shaft of light down onto the hero and a flash where he
  // stands (his middle is about 41 px below the portal).
  rt::Transform beam = look(20, 0);
  rt::Transform beamFull = look(100, 100);
  rt::Transform beamEnd = look(100, 0);
  beamEnd.xscale = 10;
  s.place(rt::Placement{.depth = 4,
                        .symbol = "start.art.beam",
                        .first = 49,
                        .last = 72,
                        .keys = {{49, beam}, {51, beamFull}, {58, look(100, 90)}, {72, beamEnd}}});
  s.place(rt::Placement{
      .depth = 5,
      .symbol = "start.art.burst",
      .first = 49,
      .last = 62,
      .keys = {{49, look(10, 100, 0, 6, 40)}, {53, look(130, 100, 20, 6, 40)}, {62, look(60, 0, 45, 6, 40)}}});
}

void buildPortal(rt::Library& lib, const std::string& name, bool delayed) {
  rt::Symbol& s = lib.clip(name, 86);
  if (delayed) {
    // Waits for `startDelay`; no carriers to hold on the final stage.
    s.script(1, [](rt::Ref self) { self.stop(); });
    s.script(21, [](rt::Ref self) { game::find(self.root(), inst::kStartDim).play(); });
  } else {
    s.script(21, freeze);
  }
  // The overlay started there moves it on from its loop to the arrival.
  s.script(22, [](rt::Ref self) { self.foresee(49); });
  s.script(48, [](rt::Ref self) { self.gotoAndPlay(15); });
  s.script(52, [](rt::Ref self) { game::find(self.root(), inst::kHero).setVisible(true); });
  s.script(86, [](rt::Ref self) { self.stop(); });
  portalPictures(s);
}

// --- the overlay and the resume -------------------------------------------------

void resume(rt::Ref self, const StartRow& row) {
  rt::Ref root = self.root();
  game::find(root, inst::kStartPortal).gotoAndPlay(49);
  game::releaseHero(root);
  game::find(root, inst::kStartDim).play();
  for (const Write& w : row.restore) apply(root, w);
  for (game::Inst clip : row.plays) game::find(root, clip).play();
  game::find(root, inst::kBanner).play();
}

void buildStar(rt::Library& lib, const std::string& name, const StartRow& row) {
  const int frames = starFrames(row.delayed);
  const int at = resumeFrame(row.delayed);
  rt::Symbol& s = lib.clip(name, frames);
  s.script(1, [](rt::Ref self) { self.stop(); });
  s.script(at, [row](rt::Ref self) { resume(self, row); });
  std::vector<rt::Keyframe> keys = {{2, look(100, game::alphaOf255(kDimAlpha))},
                                    {at, look(100, game::alphaOf255(kDimAlpha))}};
  int f = at;
  for (double a : kFadeAlphas) keys.push_back({++f, look(100, game::alphaOf255(a))});
  s.place(rt::Placement{
      .depth = 1, .name = "cover", .symbol = "start.art.dim", .first = 2, .last = frames, .keys = std::move(keys)});
}

// --- the banner -----------------------------------------------------------------

// The panel rests at x 436..555, y 49..115 and comes from 217 px further
// right, about 16.7 px a frame; the line of text sits to its left.
constexpr double kPanelX = 436, kPanelY = 49, kSlide = 217;
// Each fading frame takes 12.5 of 256 off the alpha.
constexpr double kFadeStep = 12.5 * 100 / 256;

rt::Transform at(double x, double y, double alpha = 100) { return {.x = x, .y = y, .alpha = alpha}; }

void buildBanner(rt::Library& lib) {
  rt::TextStyle ink;
  ink.font = "DejaVu Sans";
  ink.size = 11;
  ink.bold = true;
  ink.align = rt::Align::Center;
  ink.color = 0xeaf5d0;
  const rt::Rect line = rt::Rect::of(191, 445, 57, 73);
  lib.text("start.text.go", line, kStartText, ink);
  ink.color = 0xffc46b;
  lib.text("start.text.done", line, kDoneText, ink);

  rt::Symbol& dr = lib.clip("start.dr", 180);
  dr.script(1, [](rt::Ref self) { self.stop(); });
  dr.script(114, [](rt::Ref self) { self.stop(); });

  const double off = kPanelX + kSlide;
  const double outGo = 100 - 19 * kFadeStep, outDone = 100 - 15 * kFadeStep;
  dr.place(rt::Placement{.depth = 1,
                         .name = "panel",
                         .symbol = "start.art.panel",
                         .first = 1,
                         .last = 180,
                         .keys = {{1, at(off, kPanelY)},
                                  {14, at(kPanelX, kPanelY)},
                                  {94, at(kPanelX, kPanelY)},
                                  {113, at(off, kPanelY, outGo)},
                                  {114, at(off, kPanelY)},
                                  {129, at(kPanelX, kPanelY)},
                                  {165, at(kPanelX, kPanelY)},
                                  {180, at(off, kPanelY, outDone)}}});
  // The ribbon behind the words keeps them readable over any scenery.
  // The text boxes are already where the line goes; the ribbon's drawing
  // has its own corner at its origin.
  auto words = [](double x, double y, int shown, int held, int gone, double out) {
    return std::vector<rt::Keyframe>{{shown, at(x, y)}, {held, at(x, y)}, {gone, at(x + kSlide, y, out)}};
  };
  dr.place(rt::Placement{.depth = 2,
                         .symbol = "start.art.ribbon",
                         .first = 15,
                         .last = 113,
                         .keys = words(line.xmin, line.ymin, 15, 94, 113, outGo)});
  dr.place(rt::Placement{.depth = 3,
                         .name = "line",
                         .symbol = "start.text.go",
                         .first = 15,
                         .last = 113,
                         .keys = words(0, 0, 15, 94, 113, outGo)});
  dr.place(rt::Placement{.depth = 2,
                         .symbol = "start.art.ribbon",
                         .first = 130,
                         .last = 180,
                         .keys = words(line.xmin, line.ymin, 130, 165, 180, outDone)});
  dr.place(rt::Placement{.depth = 3,
                         .name = "line",
                         .symbol = "start.text.done",
                         .first = 130,
                         .last = 180,
                         .keys = words(0, 0, 130, 165, 180, outDone)});
}

}  // namespace

void apply(const rt::Ref& root, const Write& w) { w.var.set(w.on.name ? game::findPart(root, w.on) : root, w.value); }

namespace {
namespace v = game::var;
using game::clipVar::kStep;
// The carriers' own steps.
Write sStep(double n) { return {kStep, n, inst::kCarrierS}; }
Write kStepOf(double n) { return {kStep, n, inst::kCarrierK}; }
Write zDown(double n) { return {game::clipVar::kStepDown, n, inst::kCarrierZ}; }
}  // namespace

const std::vector<StartRow>& startRows() {
  // `s.speed` is 3 on every stage, whatever its load gave it, and stage 5
  // restores `gho1` to 4 (quirk::kResumeSetsSSpeedThree).
  static const std::vector<StartRow> rows = {
      {game::kStage1, false, {sStep(3)}, {}},
      {game::kStage2, false, {sStep(3), {v::kDriftBX, 5}, {v::kDriftBY, 3.5}, zDown(3)}, {}},
      {game::kStage3, false, {{v::kDriftAX, 5}, {v::kDriftAY, 4}, {v::kDriftBX, 3.5}, {v::kDriftBY, 3.5}}, {}},
      {game::kStage4,
       false,
       {sStep(3), {v::kDriftBX, 3.5}, {v::kDriftBY, 3.5}, {v::kDriftAX, 5}, {v::kDriftAY, 4}},
       {inst::kCannonBarrel}},
      // `sorat` stays 0, so `ena` first moves down.
      {game::kStage5,
       false,
       {sStep(3), {v::kDriftBX, 4}, {v::kDriftBY, 3.5}, {v::kDriftAX, 5}, {v::kDriftAY, 4}, {v::kTurretDown, 2.5}},
       {}},
      {game::kStage6, false, {{v::kOrbitRate, 0.03}, kStepOf(3.5)}, {}},
      {game::kStage7, true, {}, {inst::kBossHold}},
  };
  return rows;
}

const std::vector<Write>& frozen() {
  static const std::vector<Write> writes = {sStep(0),       kStepOf(0),       {v::kDriftBX},
                                            {v::kDriftBY},  {v::kDriftAX},    {v::kDriftAY},
                                            {v::kTurretUp}, {v::kTurretDown}, zDown(0)};
  return writes;
}

void buildStart(rt::Library& lib) {
  lib.drawing("start.art.dim", "start/dim");
  lib.drawing("start.art.glow", "start/glow");
  lib.drawing("start.art.swirl", "start/swirl");
  lib.drawing("start.art.motes", "start/motes");
  lib.drawing("start.art.beam", "start/beam");
  lib.drawing("start.art.burst", "start/burst");
  lib.drawing("start.art.panel", "start/banner_panel");
  lib.drawing("start.art.ribbon", "start/banner_ribbon");
  buildPortal(lib, "start.abc", false);
  buildPortal(lib, "start.abc.late", true);
  buildBanner(lib);

  // Stage 7's portal waits 64 frames for this off-stage clip.
  rt::Symbol& delay = lib.clip("start.startDelay", 65);
  delay.script(65, [](rt::Ref self) {
    self.stop();
    game::find(self.root(), inst::kStartPortal).play();
  });

  rt::Symbol& root = game::root(lib);
  for (const StartRow& row : startRows()) {
    const int f = row.frame;
    // The portal opens just above where the hero's roster row puts him.
    const game::Row* hero = game::rowOf(f, "hero");
    const double hx = hero ? hero->x : 0, hy = hero ? hero->y : 0;
    const std::string star = "start.star." + std::to_string(f);
    buildStar(lib, star, row);
    root.place({.depth = game::layer::kStartDim, .name = inst::kStartDim.name, .symbol = star, .first = f, .last = f});
    root.place({.depth = game::layer::kStartPortal,
                .name = inst::kStartPortal.name,
                .symbol = row.delayed ? "start.abc.late" : "start.abc",
                .first = f,
                .last = f,
                .tf = {.x = hx + kPortalDx, .y = hy + kPortalDy}});
    root.place(
        {.depth = game::layer::kStartBanner, .name = inst::kBanner.name, .symbol = "start.dr", .first = f, .last = f});
    if (row.delayed)
      root.place({.depth = game::layer::kStartDelay,
                  .name = inst::kStartDelay.name,
                  .symbol = "start.startDelay",
                  .first = f,
                  .last = f,
                  .tf = {.x = -80, .y = 520}});
  }
}

}  // namespace start
