// Clips that many screens share: the stage mask, the screen border, the
// fade-in cover, the cursor, the quality key and the shake clip.
#include <vector>

#include "game/flow.h"
#include "game/game.h"
#include "game/names.h"
#include "runtime/keycodes.h"
#include "runtime/player.h"

namespace game {

namespace {

void toOrigin(const rt::Ref& root) {
  root.setX(0);
  root.setY(0);
}

// The shake: ten frames whose scripts raise and lower two flags that the
// root tick turns into a 3 px step of the whole main timeline.
void buildShake(rt::Library& lib) {
  rt::Symbol& s = lib.clip("flow.shake", 10);
  s.script(1, [](rt::Ref self) {
    self.stop();
    toOrigin(self.root());
  });
  s.script(2, [](rt::Ref self) { var::kShakeOut.set(self.root(), true); });
  s.script(4, [](rt::Ref self) {
    rt::Ref r = self.root();
    var::kShakeOut.set(r, false);
    toOrigin(r);
    var::kShakeBack.set(r, true);
  });
  s.script(6, [](rt::Ref self) {
    var::kShakeOut.set(self.root(), false);
    var::kShakeBack.set(self.root(), false);
  });
  s.script(7, [](rt::Ref self) { var::kShakeOut.set(self.root(), true); });
  s.script(9, [](rt::Ref self) {
    rt::Ref r = self.root();
    var::kShakeOut.set(r, false);
    toOrigin(r);
    var::kShakeBack.set(r, true);
  });
  s.script(10, [](rt::Ref self) {
    var::kShakeOut.set(self.root(), false);
    var::kShakeBack.set(self.root(), false);
  });
}

// Q steps the picture quality: each press plays one frame on, and each
// frame stops and sets its quality; frame 1 leaves it as it is.
void buildQualityKey(rt::Library& lib) {
  rt::Symbol& s = lib.clip("flow.qualityKey", 4);
  const char* levels[] = {nullptr, "LOW", "MEDIUM", "BEST"};
  for (int f = 1; f <= 4; ++f) {
    const char* q = levels[f - 1];
    s.script(f, [q](rt::Ref self) {
      self.stop();
      if (q) self.player().setQuality(q);
    });
  }
}

}  // namespace

void buildFurniture(rt::Library& lib) {
  lib.drawing("flow.black", "flow/black");
  lib.drawing("flow.stageMask", "flow/stage_mask");
  lib.drawing("flow.screenBorder", "flow/screen_border");
  lib.drawing("flow.cursorArt", "flow/cursor");
  lib.clip("flow.cursor", 1).place({.depth = 1, .symbol = "flow.cursorArt"});
  lib.clip("flow.fadeCover", 1).place({.depth = 1, .symbol = "flow.black"});
  buildShake(lib);
  buildQualityKey(lib);

  rt::Symbol& r = root(lib);

  // Nothing outside the 550 x 450 stage is ever seen, whatever the window.
  r.place({.depth = layer::kStageMask, .name = "stageMask", .symbol = "flow.stageMask", .last = kRootFrames});

  // One quality key kept from stage 1 to stage 7, interludes included.
  rt::Placement key{.depth = layer::kQualityKey,
                    .name = "qualityKey",
                    .symbol = "flow.qualityKey",
                    .first = kStage1,
                    .last = kStage7,
                    .tf = {.x = -60, .y = -80}};
  key.handlers.keyDown = [](rt::Ref self) {
    if (self.player().keyCode() == rt::key::kQ)
      self.play();
    else
      self.stop();
  };
  r.place(key);

  for (const Screen& s : screens()) {
    const int f = s.frame;
    // A fresh shake clip puts the main timeline back at (0, 0) as it starts.
    if (s.shake)
      r.place({.depth = layer::kShake,
               .name = inst::kShake.name,
               .symbol = "flow.shake",
               .first = f,
               .last = f,
               .tf = {.x = -60, .y = -60}});
    if (s.border)
      r.place({.depth = layer::kBorder, .name = "screenBorder", .symbol = "flow.screenBorder", .first = f, .last = f});
    if (s.fade > 0) {
      rt::Placement p{
          .depth = layer::kFadeCover, .name = "fadeCover", .symbol = "flow.fadeCover", .first = f, .last = f};
      p.handlers.enterFrame = [step = s.fade](rt::Ref self) {
        double a = game::prop::kAlpha.of(self);
        if (a >= 0) self.setAlpha(a - step);
      };
      r.place(p);
    }
    if (s.cursor)
      r.place({.depth = layer::kCursor,
               .name = inst::kCursor.name,
               .symbol = "flow.cursor",
               .first = f,
               .last = f,
               .tf = {.x = -40, .y = -40}});
  }
}

}  // namespace game
