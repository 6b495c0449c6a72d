// Frame 1: the intro. A black cover fades away, then our studio's name drops
// in with "PRESENTS" under it, and the co-maker's name drops onto it,
// squashing it flat while the screen shakes; then on to the story.
#include "game/game.h"
#include "game/names.h"
#include "game/screens.h"
#include "game/screens_button.h"
#include "runtime/player.h"

namespace game {

namespace {

// The two logos, each started by the other's frames.
constexpr Inst kQor{"qor"};
constexpr Inst kLupi{"lupi"};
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
  rt::Placement flat{.depth = 1, .symbol = "screens.qorName", .last = 4};
  flat.keys = {{1, at(0, 1.5, 101, 69)}, {2, at(0, 3, 102, 45)}, {3, at(0, 4.5, 103, 24)}, {4, at(0, 6, 104, 1)}};
  squash.place(flat);
  squash.script(5, [](rt::Ref self) { self.stop(); });

  rt::Symbol& qor = lib.clip("screens.qor", kQorFrames);
  qor.label(kQorFrames, "marg");
  // 22 px a frame from frame 1 to 13, the landing on 14, a bounce that has
  // settled by frame 24.
  rt::Placement name{.depth = 1, .symbol = "screens.qorName", .last = kQorFrames - 1};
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
  qor.place({.depth = 1,
             .symbol = "screens.qorSquash",
             .first = kQorFrames,
             .last = kQorFrames,
             .tf = {.x = kQorRestX, .y = kQorRestY}});
  rt::Placement presents{.depth = 2, .symbol = "screens.presents", .first = 69, .last = kQorFrames};
  presents.keys = {{69, at(0, 0, 100, 100, 0)}, {90, at(0, 0)}};
  qor.place(presents);

  qor.script(1, [](rt::Ref self) { self.stop(); });
  qor.script(14, [](rt::Ref self) { startSound(self, kLandSound); });
  qor.script(68, [](rt::Ref self) { startSound(self, kChimeSound); });
  qor.script(kQorFrames - 1, [](rt::Ref self) {
    findPart(self.root(), kLupi).play();
    self.stop();
  });
}

void buildLupi(rt::Library& lib) {
  lib.drawing("screens.lupiName", "screens/lupi_name");
  rt::Symbol& lupi = lib.clip("screens.lupi", kLupiFrames);
  // 15.7 px a frame from frame 1 to the landing on frame 14.
  rt::Placement name{.depth = 1, .symbol = "screens.lupiName", .last = kLupiFrames};
  name.keys = {{1, at(kLupiRestX, kLupiRestY - 13 * 15.7)}, {14, at(kLupiRestX, kLupiRestY)}};
  lupi.place(name);

  lupi.script(1, [](rt::Ref self) { self.stop(); });
  lupi.script(14, [](rt::Ref self) {
    findPart(self.root(), kQor).gotoAndStop("marg");
    findPart(self.root(), inst::kShake).play();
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
// 1 until the cover has faded and started the first logo.
constexpr game::Var<bool> kCoverArmed{"mm"};

void buildCover(rt::Library& lib, rt::Symbol& r) {
  lib.drawing("screens.blackStage", "screens/black_stage");
  rt::Symbol& cover = lib.clip("screens.introCover", 1);
  cover.place({.depth = 1, .symbol = "screens.blackStage"});

  rt::Placement p{.depth = layer::kScreenCover, .name = "introCover", .symbol = "screens.introCover"};
  p.handlers.load = [](rt::Ref self) { kCoverArmed.set(self, true); };
  p.handlers.enterFrame = [](rt::Ref self) {
    if (!(game::prop::kAlpha.of(self) < 0)) game::prop::kAlpha.set(self, game::prop::kAlpha.of(self) - 1);
    if (!(game::prop::kAlpha.of(self) > 0) && kCoverArmed.of(self)) {
      findPart(self.root(), kQor).play();
      kCoverArmed.set(self, false);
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
  r.place({.depth = layer::kScreenBackground, .symbol = "screens.introSky"});
  r.place({.depth = layer::kScreenContent,
           .name = kQor.name,
           .symbol = "screens.qor",
           .tf = {.x = 100.3, .y = -269.9, .xscale = 155, .yscale = 158}});
  r.place({.depth = layer::kScreenContent + 10,
           .name = kLupi.name,
           .symbol = "screens.lupi",
           .tf = {.x = 75.0, .y = -165.4, .xscale = 162, .yscale = 152}});
  buildCover(lib, r);
}

}  // namespace game
