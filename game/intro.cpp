// Frame 1: the intro. A black cover fades away, then our studio's name drops
// in with "PRESENTS" under it, and the co-maker's name drops onto it,
// squashing it flat while the screen shakes; then on to the story.
#include "game/game.h"
#include "game/screens.h"
#include "game/screens_button.h"
#include "runtime/player.h"

namespace game {

namespace {

constexpr int kQorFrames = 164;
constexpr int kLupiFrames = 175;

// Where each studio name rests, in its logo's own coordinates (the names'
// registration point is the middle of their bottom edge).
constexpr double kQorRestX = 112.7, kQorRestY = 258.8;    // 139 px below the stage top
constexpr double kLupiRestX = 123.5, kLupiRestY = 204.2;  // 145 px below the stage top

rt::Transform at(double x, double y, double xscale = 100, double yscale = 100, double alpha = 100) {
  rt::Transform t;
  t.x = x, t.y = y, t.xscale = xscale, t.yscale = yscale, t.alpha = alpha;
  return t;
}

void buildQor(rt::Library& lib) {
  lib.drawing("screens.qorName", "screens/qor_name");
  rt::TextStyle st;
  st.size = 12;
  st.bold = true;
  st.color = 0xd9e8b0;
  st.align = rt::Align::Center;
  lib.text("screens.presents", rt::Rect::of(74, 151.4, 306.3, 322.3), "PRESENTS", st);

  // The name crushed by the second logo: it flattens onto its base line,
  // sinking a little, and is gone.
  rt::Symbol& squash = lib.clip("screens.qorSquash", 5);
  rt::Placement flat = placeAt(1, "", "screens.qorName", 1, 4, 0, 0);
  flat.keys = {{1, at(0, 1.5, 101, 69)}, {2, at(0, 3, 102, 45)}, {3, at(0, 4.5, 103, 24)}, {4, at(0, 6, 104, 1)}};
  squash.place(flat);
  squash.script(5, [](rt::Ref self) { self.stop(); });

  rt::Symbol& qor = lib.clip("screens.qor", kQorFrames);
  qor.label(kQorFrames, "marg");
  // 22 px a frame from frame 1 to 13, the landing on 14, a bounce that has
  // settled by frame 24.
  rt::Placement name = placeAt(1, "", "screens.qorName", 1, kQorFrames - 1, 0, 0);
  const double y1 = kQorRestY - 12 * 22;
  name.keys = {{1, at(kQorRestX, y1)},
               {13, at(kQorRestX, kQorRestY)},
               {14, at(kQorRestX, kQorRestY, 106, 86)},
               {16, at(kQorRestX, kQorRestY - 16, 97, 104)},
               {18, at(kQorRestX, kQorRestY, 103, 94)},
               {20, at(kQorRestX, kQorRestY - 6, 99, 102)},
               {22, at(kQorRestX, kQorRestY, 101, 98)},
               {24, at(kQorRestX, kQorRestY)}};
  qor.place(name);
  qor.place(placeAt(1, "", "screens.qorSquash", kQorFrames, kQorFrames, kQorRestX, kQorRestY));
  rt::Placement presents = placeAt(2, "", "screens.presents", 69, kQorFrames, 0, 0);
  presents.keys = {{69, at(0, 0, 100, 100, 0)}, {90, at(0, 0)}};
  qor.place(presents);

  qor.script(1, [](rt::Ref self) { self.stop(); });
  qor.script(14, [](rt::Ref self) { startSound(self, kLandSound); });
  qor.script(68, [](rt::Ref self) { startSound(self, kChimeSound); });
  qor.script(kQorFrames - 1, [](rt::Ref self) {
    self.find("_root.lupi").play();
    self.stop();
  });
}

void buildLupi(rt::Library& lib) {
  lib.drawing("screens.lupiName", "screens/lupi_name");
  rt::Symbol& lupi = lib.clip("screens.lupi", kLupiFrames);
  // 15.7 px a frame from frame 1 to the landing on frame 14.
  rt::Placement name = placeAt(1, "", "screens.lupiName", 1, kLupiFrames, 0, 0);
  name.keys = {{1, at(kLupiRestX, kLupiRestY - 13 * 15.7)}, {14, at(kLupiRestX, kLupiRestY)}};
  lupi.place(name);

  lupi.script(1, [](rt::Ref self) { self.stop(); });
  lupi.script(14, [](rt::Ref self) {
    self.find("_root.qor").gotoAndStop("marg");
    self.find("_root.offf").play();
    // Skip the soft attack so the thud lands with the name.
    startSound(self, kLandSound, 0.04);
  });
  lupi.script(kLupiFrames, [](rt::Ref self) {
    self.stop();
    self.root().gotoAndStop(2);
  });
}

// The black cover: it fades one percent a frame and, once clear, starts the
// first logo exactly once.
void buildCover(rt::Library& lib, rt::Symbol& r) {
  lib.drawing("screens.blackStage", "screens/black_stage");
  rt::Symbol& cover = lib.clip("screens.introCover", 1);
  cover.place(placeAt(1, "", "screens.blackStage", 1, 1, 0, 0));

  rt::Placement p = placeAt(depth::kCover, "introCover", "screens.introCover", 1, 1, 0, 0);
  p.handlers.load = [](rt::Ref self) { self.set("mm", 1); };
  p.handlers.enterFrame = [](rt::Ref self) {
    if (!(self.num("_alpha") < 0)) self.set("_alpha", self.num("_alpha") - 1);
    if (!(self.num("_alpha") > 0) && rt::equals(self.get("mm"), rt::Value(1))) {
      self.find("_root.qor").play();
      self.set("mm", 0);
    }
  };
  r.place(p);
}

}  // namespace

void buildIntro(rt::Library& lib) {
  buildQor(lib);
  buildLupi(lib);
  lib.drawing("screens.introSky", "screens/intro_sky");

  rt::Symbol& r = root(lib);
  r.place(placeAt(depth::kBackground, "", "screens.introSky", 1, 1, 0, 0));
  r.place(placeAt(depth::kContent, "qor", "screens.qor", 1, 1, 100.3, -269.9, 155, 158));
  r.place(placeAt(depth::kContent + 10, "lupi", "screens.lupi", 1, 1, 75.0, -165.4, 162, 152));
  buildCover(lib, r);
}

}  // namespace game
