// The stage's way out once every frog and carrier is gone: the watcher that
// shows the key (or unlocks stage 6's rocket), the key `al.exitKey`, the
// "WELL   DONE  !" slide and the fade to black that enters the next frame
// (the flight's too).
// The portal and the rocket themselves are in portal.cpp and rocket.cpp.

#include "game/kind.h"
#include "game/look.h"
#include "game/motion.h"
#include "game/names.h"
#include "runtime/player.h"
#include "stages/fade.h"
#include "stages/slide.h"
#include "stages/sparkle.h"

namespace stages {

namespace {

using namespace game;

// Bob of the key in its holder's units.
constexpr double kBobSwing = 10;

// The banner's second showing starts here.
constexpr int kBannerDone = 115;

void keyFrame(rt::Ref self) {
  swingStep(self, kBobSwing);
  rt::Ref root = self.root();
  if (!self.hitTest(find(root, inst::kHero))) return;
  find(root, inst::kPortal).play();
  find(root, inst::kWellDone).play();
  find(root, inst::kClearBanner).gotoAndStop(3);
}

// The key taken: the second banner. Taken while the first is still on its
// way, play() would only let it finish and stop, so it is sent on.
void keyTaken(rt::Ref self) {
  rt::Ref dr = find(self.root(), inst::kBanner);
  if (dr.currentFrame() < kBannerDone)
    dr.gotoAndPlay(kBannerDone);
  else
    dr.play();
}

// One fade for both ways out; `stopFirst` silences the stage before the
// next frame is entered, so a frame that starts its own music keeps it.
void buildFade(rt::Library& lib, const char* name, bool stopFirst) {
  rt::Symbol& f = fadeClip(lib, name);
  f.script(2, [](rt::Ref self) { self.player().stopAllSounds(); });
  f.script(kFadeFrames, [stopFirst](rt::Ref self) {
    self.stop();
    if (stopFirst) self.player().stopAllSounds();
    self.root().nextFrame();
    if (!stopFirst) self.player().stopAllSounds();
  });
}

void build(rt::Library& lib) {
  buildSparkle(lib);
  lib.clip("exit.watch", 1);

  // Drawings run no handlers: the bobbing key is a clip around its drawing.
  lib.drawing("exit.art.key", "exit/key");
  lib.clip("exit.key").place({.depth = 1, .symbol = "exit.art.key"});
  rt::Symbol& al = lib.clip("exit.al", 3);
  al.stopEveryFrame();
  al.script(3, keyTaken);
  al.place({.depth = 1,
            .name = "exitKey",
            .symbol = "exit.key",
            .first = 2,
            .last = 2,
            .handlers = {.load = bob(kBobSwing).load, .enterFrame = keyFrame}});
  const double at[3][2] = {{-14, -6}, {10, -10}, {0, 10}};
  for (int i = 0; i < 3; ++i)
    al.place({.depth = 2 + i,
              .symbol = kSparkle,
              .first = 3,
              .last = 3,
              .tf = {.x = at[i][0], .y = at[i][1], .xscale = 160, .yscale = 160}});

  // "WELL   DONE  !" rests beyond the right edge and crosses to beyond the left.
  rt::TextStyle ink = rt::textStyle(30, 0xd8f06a, rt::Align::Center, true);
  lib.text("exit.text.welldone", rt::Rect::of(-160, 160, -20, 20), "WELL   DONE  !", ink);
  slideClip(lib, "exit.akhar", "exit.text.welldone", "welldone", 730, -180);

  buildFade(lib, "exit.xfx", false);
  buildFade(lib, "exit.sexy", true);
  buildFade(lib, "exit.xfy", true);
}

void clearWatch(rt::Ref self) {
  rt::Ref root = self.root();
  if (var::kEnemiesLeft.of(root) > 0) return;
  find(root, inst::kClearBanner).gotoAndStop(2);
  var::kEnemiesLeft.set(root, 3);  // the latch: the test fails from now on
}

void rocketWatch(rt::Ref self) {
  rt::Ref root = self.root();
  if (var::kEnemiesLeft.of(root) > 0) return;
  var::kRocketOpen.set(root, true);
  find(root, inst::kRocketWellDone).play();
  var::kEnemiesLeft.set(root, 3);
}

rt::Handlers watchHandlers(const Row&, const Stage&) { return {.enterFrame = clearWatch}; }
rt::Handlers rocketWatchHandlers(const Row&, const Stage&) { return {.enterFrame = rocketWatch}; }

GAME_KIND(Kind{
    .id = "clearWatch", .build = build, .symbol = "exit.watch", .phase = Phase::Items, .handlers = watchHandlers});
GAME_KIND(Kind{.id = "rocketWatch",
               .build = build,
               .symbol = "exit.watch",
               .phase = Phase::Items,
               .handlers = rocketWatchHandlers});
GAME_KIND(Kind{.id = "exitKey", .build = build, .symbol = "exit.al", .layer = Layer::Backdrop});
GAME_KIND(Kind{.id = "wellDone", .build = build, .symbol = "exit.akhar", .layer = Layer::Front});
GAME_KIND(Kind{.id = "exitFade", .build = build, .symbol = "exit.xfx", .layer = Layer::Front});
GAME_KIND(Kind{.id = "rocketFade", .build = build, .symbol = "exit.sexy", .layer = Layer::Front});
GAME_KIND(Kind{.id = "flightFade", .build = build, .symbol = "exit.xfy", .layer = Layer::Front});

}  // namespace

}  // namespace stages
