// The stage opening: the portal `abc`, the dimming overlay `star` with the
// resume script, the mission banner `dr` and stage 7's `startDelay`.
#include "stages/start.h"

#include <string>

#include "game/game.h"
#include "player/hero.h"
#include "runtime/clip.h"

namespace start {

namespace {

rt::Transform look(double scale, double alpha, double rotation = 0, double x = 0, double y = 0) {
  rt::Transform t;
  t.xscale = t.yscale = scale;
  t.alpha = alpha;
  t.rotation = rotation;
  t.x = x;
  t.y = y;
  return t;
}

rt::Keyframe key(int frame, rt::Transform t) { return rt::Keyframe{frame, t}; }

rt::Placement put(int depth, const std::string& symbol, int first, int last, std::vector<rt::Keyframe> keys = {},
                  const std::string& name = "") {
  rt::Placement p;
  p.depth = depth;
  p.symbol = symbol;
  p.first = first;
  p.last = last;
  p.keys = std::move(keys);
  p.name = name;
  return p;
}

double percentOf255(double a) { return a * 100.0 / 255.0; }

// --- the portal -----------------------------------------------------------------

void freeze(rt::Ref self) {
  rt::Ref root = self.root();
  root.find("star").play();
  for (const char* path : frozenPaths()) root.setPath(path, 0);
}

// Pictures of the portal; both variants share them. One turn of the swirl
// takes the 33 frames of the idle loop, so the jump from 48 back to 15 is
// seamless; the motes have six-fold symmetry and turn a sixth.
void portalPictures(rt::Symbol& s) {
  constexpr double kTurn = 360.0 / 33;
  s.place(put(1, "start.art.glow", 3, 85,
              {key(3, look(4, 60)), key(14, look(100, 85)), key(31, look(112, 100)), key(48, look(100, 85)),
               key(49, look(150, 100)), key(56, look(130, 90)), key(85, look(20, 0))}));
  s.place(put(2, "start.art.swirl", 3, 80,
              {key(3, look(2, 100, -12 * kTurn)), key(14, look(100, 100, -kTurn)), key(15, look(100, 100, 0)),
               key(48, look(100, 100, 360)), key(49, look(105, 100, 0)), key(60, look(120, 80, 200)),
               key(80, look(2, 0, 420))}));
  s.place(put(3, "start.art.motes", 3, 66,
              {key(3, look(2, 100, 20)), key(14, look(100, 100, 1.8)), key(15, look(100, 100, 0)),
               key(48, look(100, 100, -60)), key(49, look(100, 100, 0)), key(66, look(170, 0, -40))}));
  // The arrival: a shaft of light down onto the hero and a flash where he
  // stands (his middle is about 41 px below the portal).
  rt::Transform beam = look(20, 0);
  rt::Transform beamFull = look(100, 100);
  rt::Transform beamEnd = look(100, 0);
  beamEnd.xscale = 10;
  s.place(put(4, "start.art.beam", 49, 72, {key(49, beam), key(51, beamFull), key(58, look(100, 90)), key(72, beamEnd)}));
  s.place(put(5, "start.art.burst", 49, 62,
              {key(49, look(10, 100, 0, 6, 40)), key(53, look(130, 100, 20, 6, 40)), key(62, look(60, 0, 45, 6, 40))}));
}

void buildPortal(rt::Library& lib, const std::string& name, bool delayed) {
  rt::Symbol& s = lib.clip(name, 86);
  if (delayed) {
    // Waits for `startDelay`; no carriers to hold on the final stage.
    s.script(1, [](rt::Ref self) { self.stop(); });
    s.script(21, [](rt::Ref self) { self.root().find("star").play(); });
  } else {
    s.script(21, freeze);
  }
  s.script(48, [](rt::Ref self) { self.gotoAndPlay(15); });
  s.script(52, [](rt::Ref self) { self.root().find("circle").setVisible(true); });
  s.script(86, [](rt::Ref self) { self.stop(); });
  portalPictures(s);
}

// --- the overlay and the resume -------------------------------------------------

void resume(rt::Ref self, const StartRow& row) {
  rt::Ref root = self.root();
  root.find("abc").gotoAndPlay(49);
  root.find("akh").gotoAndStop(2);
  root.find("star").play();
  for (const Write& w : row.restore) root.setPath(w.path, w.value);
  for (const char* clip : row.plays) root.find(clip).play();
  root.find("dr").play();
}

void buildStar(rt::Library& lib, const std::string& name, const StartRow& row) {
  const int frames = starFrames(row.delayed);
  const int at = resumeFrame(row.delayed);
  rt::Symbol& s = lib.clip(name, frames);
  s.script(1, [](rt::Ref self) { self.stop(); });
  s.script(at, [row](rt::Ref self) { resume(self, row); });
  std::vector<rt::Keyframe> keys = {key(2, look(100, percentOf255(kDimAlpha))),
                                    key(at, look(100, percentOf255(kDimAlpha)))};
  int f = at;
  for (double a : kFadeAlphas) keys.push_back(key(++f, look(100, percentOf255(a))));
  s.place(put(1, "start.art.dim", 2, frames, std::move(keys), "cover"));
}

// --- the banner -----------------------------------------------------------------

// The panel rests at x 436..555, y 49..115 and comes from 217 px further
// right, about 16.7 px a frame; the line of text sits to its left.
constexpr double kPanelX = 436, kPanelY = 49, kSlide = 217;
// Each fading frame takes 12.5 of 256 off the alpha.
constexpr double kFadeStep = 12.5 * 100 / 256;

rt::Transform at(double x, double y, double alpha = 100) {
  rt::Transform t;
  t.x = x;
  t.y = y;
  t.alpha = alpha;
  return t;
}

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
  dr.place(put(1, "start.art.panel", 1, 180,
               {key(1, at(off, kPanelY)), key(14, at(kPanelX, kPanelY)), key(94, at(kPanelX, kPanelY)),
                key(113, at(off, kPanelY, outGo)), key(114, at(off, kPanelY)), key(129, at(kPanelX, kPanelY)),
                key(165, at(kPanelX, kPanelY)), key(180, at(off, kPanelY, outDone))},
               "panel"));
  // The ribbon behind the words keeps them readable over any scenery.
  // The text boxes are already where the line goes; the ribbon's drawing
  // has its own corner at its origin.
  auto words = [](double x, double y, int shown, int held, int gone, double out) {
    return std::vector<rt::Keyframe>{key(shown, at(x, y)), key(held, at(x, y)), key(gone, at(x + kSlide, y, out))};
  };
  dr.place(put(2, "start.art.ribbon", 15, 113, words(line.xmin, line.ymin, 15, 94, 113, outGo)));
  dr.place(put(3, "start.text.go", 15, 113, words(0, 0, 15, 94, 113, outGo), "line"));
  dr.place(put(2, "start.art.ribbon", 130, 180, words(line.xmin, line.ymin, 130, 165, 180, outDone)));
  dr.place(put(3, "start.text.done", 130, 180, words(0, 0, 130, 165, 180, outDone), "line"));
}

}  // namespace

const std::vector<StartRow>& startRows() {
  static const std::vector<StartRow> rows = {
      {4, false, {{"s.speed", 3}}, {}},
      {6, false, {{"s.speed", 3}, {"gho1", 5}, {"gho2", 3.5}, {"z.speedz", 3}}, {}},
      {8, false, {{"m1", 5}, {"m2", 4}, {"gho1", 3.5}, {"gho2", 3.5}}, {}},
      {10, false, {{"s.speed", 3}, {"gho1", 3.5}, {"gho2", 3.5}, {"m1", 5}, {"m2", 4}}, {"top1.top2"}},
      // `sorat` stays 0, so `ena` first moves down.
      {12, false, {{"s.speed", 3}, {"gho1", 4}, {"gho2", 3.5}, {"m1", 5}, {"m2", 4}, {"sorat2", 2.5}}, {}},
      {14, false, {{"orbitRate", 0.03}, {"k.speed", 3.5}}, {}},
      {17, true, {}, {"mdm"}},
  };
  return rows;
}

const std::vector<const char*>& frozenPaths() {
  static const std::vector<const char*> paths = {"s.speed", "k.speed", "gho1",   "gho2",    "m1",
                                                 "m2",      "sorat",   "sorat2", "z.speedz"};
  return paths;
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
    self.root().find("abc").play();
  });

  rt::Symbol& root = game::root(lib);
  for (const StartRow& row : startRows()) {
    const int f = row.frame;
    double hx = 0, hy = 0;
    for (const hero::HeroStart& h : hero::heroStarts())
      if (h.frame == f) hx = h.x, hy = h.y;
    const std::string star = "start.star." + std::to_string(f);
    buildStar(lib, star, row);
    root.place(put(depth::kStar, star, f, f, {}, "star"));
    rt::Placement abc = put(depth::kAbc, row.delayed ? "start.abc.late" : "start.abc", f, f, {}, "abc");
    abc.tf.x = hx + kPortalDx;
    abc.tf.y = hy + kPortalDy;
    root.place(abc);
    root.place(put(depth::kBanner, "start.dr", f, f, {}, "dr"));
    if (row.delayed) {
      rt::Placement d = put(depth::kDelay, "start.startDelay", f, f, {}, "startDelay");
      d.tf.x = -80;
      d.tf.y = 520;
      root.place(d);
    }
  }
}

}  // namespace start
