// Clips that many screens share: the stage mask, the screen border, the
// fade-in cover, the cursor, the quality key and the shake clip.
#include <vector>

#include "game/flow.h"
#include "game/game.h"
#include "runtime/player.h"

namespace game {

namespace {

// Root depths of the furniture; the mask stays on top of everything placed.
namespace depth {
constexpr int kShake = 900;
constexpr int kQualityKey = 905;
constexpr int kBorder = 920;
constexpr int kFadeCover = 950;
constexpr int kCursor = 990;
constexpr int kStageMask = 999;
}  // namespace depth

constexpr int kQ = 81;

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
  s.script(2, [](rt::Ref self) { self.root().set("tekan", 1); });
  s.script(4, [](rt::Ref self) {
    rt::Ref r = self.root();
    r.set("tekan", 0);
    toOrigin(r);
    r.set("tekan2", 2);
  });
  s.script(6, [](rt::Ref self) {
    self.root().set("tekan", 0);
    self.root().set("tekan2", 0);
  });
  s.script(7, [](rt::Ref self) { self.root().set("tekan", 1); });
  s.script(9, [](rt::Ref self) {
    rt::Ref r = self.root();
    r.set("tekan", 0);
    toOrigin(r);
    r.set("tekan2", 2);
  });
  s.script(10, [](rt::Ref self) {
    self.root().set("tekan", 0);
    self.root().set("tekan2", 0);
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
  const int kFrames = kRootFrames;

  // Nothing outside the 550 x 450 stage is ever seen, whatever the window.
  r.place({.depth = depth::kStageMask, .name = "stageMask", .symbol = "flow.stageMask", .last = kFrames});

  // Each frame that shakes places a fresh shake clip, which puts the main
  // timeline back at (0, 0) as it starts.
  for (int f : {1, 4, 6, 8, 10, 12, 14, 15, 17}) r.place({.depth = depth::kShake, .name = "offf", .symbol = "flow.shake", .first = f, .last = f, .tf = {.x = -60, .y = -60}});

  // One quality key kept from stage 1 to stage 7, interludes included.
  rt::Placement key{.depth = depth::kQualityKey, .name = "qualityKey", .symbol = "flow.qualityKey", .first = 4, .last = 17, .tf = {.x = -60, .y = -80}};
  key.handlers.keyDown = [](rt::Ref self) {
    if (self.player().keyCode() == kQ) self.play();
    else self.stop();
  };
  r.place(key);

  for (int f : {5, 7, 9, 11, 13, 16, 18, 19, 20}) r.place({.depth = depth::kBorder, .name = "screenBorder", .symbol = "flow.screenBorder", .first = f, .last = f});

  // Every screen but the intro and the game over fades in from black, each
  // at its own pace (opacity lost per frame).
  struct Fade {
    int frame;
    double step;
  };
  const Fade fades[] = {{2, 0.5}, {3, 2}, {5, 4}, {7, 4}, {9, 4}, {11, 4}, {13, 4}, {16, 4}, {18, 4}, {19, 0.5}};
  for (const Fade& fd : fades) {
    rt::Placement p{.depth = depth::kFadeCover, .name = "fadeCover", .symbol = "flow.fadeCover", .first = fd.frame, .last = fd.frame};
    double step = fd.step;
    p.handlers.enterFrame = [step](rt::Ref self) {
      double a = self.num("_alpha");
      if (a >= 0) self.setAlpha(a - step);
    };
    r.place(p);
  }

  for (int f : {2, 3, 5, 7, 9, 11, 13, 16, 18, 19, 20})
    r.place({.depth = depth::kCursor, .name = "cors", .symbol = "flow.cursor", .first = f, .last = f, .tf = {.x = -40, .y = -40}});
}

}  // namespace game
