// The carrier `k` (stage 6, first part): it swings as a whole and patrols
// left and right; a strip hanging below it senses the hero and sets off a
// dive of its body `k2`: the dive part `kxx` drops to the ground with a
// shake and a splash, the carrier jumps to the hero's x with a second shake,
// and the part rises back. Three strikes on `k2.kx.k3`, only at rest, wreck it.
#include "enemies/parts.h"
#include "game/kind.h"
#include "game/look.h"
#include "game/names.h"

namespace enemies {

namespace {

using namespace game;

constexpr Var<double> kLeft = clipVar::kStep;       // leftward step
constexpr Var<double> kRight = clipVar::kStepBack;  // rightward step
constexpr int kDiveFrames = 130;
constexpr double kPatrolStep = 3.5;
constexpr double kTurnLeft = -50, kTurnRight = 500;
constexpr double kSwing = 12;  // the whole carrier's swing
constexpr double kDrop = 545;  // how far the dive part falls below its rest place

void saveSpeeds(const rt::Ref& root) {
  rt::Ref k = game::find(root, inst::kCarrierK);
  var::kSavedSpeed.set(root, kLeft.value(k));
  var::kSavedBack.set(root, kRight.value(k));
}

void stopCarrier(const rt::Ref& root) {
  rt::Ref k = game::find(root, inst::kCarrierK);
  kLeft.set(k, 0);
  kRight.set(k, 0);
}

// Only a patrol that ran at its step before the dive runs again after it.
void restoreSpeeds(rt::Ref self) {
  rt::Ref root = self.root();
  rt::Ref k = game::find(root, inst::kCarrierK);
  if (rt::equals(var::kSavedSpeed.value(root), kPatrolStep)) {
    kLeft.set(k, kPatrolStep);
    kRight.set(k, 0);
  }
  if (rt::equals(var::kSavedBack.value(root), kPatrolStep)) {
    kRight.set(k, kPatrolStep);
    kLeft.set(k, 0);
  }
}

void buildDive(rt::Library& lib) {
  buildWeakSpot(lib, "enemies.k.k3", "enemies/k3", 20);
  buildBody(lib, "enemies.k.kx", "enemies/kx", "k3", "enemies.k.k3", {}, false);
  buildBody(lib, "enemies.k.kxx", "enemies/kxx", nullptr, "", {});

  rt::Symbol& k2 = lib.clip("enemies.k.k2", kDiveFrames);
  k2.script(1, [](rt::Ref self) { self.stop(); });
  k2.script(2, [](rt::Ref self) { saveSpeeds(self.root()); });
  k2.script(4, [](rt::Ref self) { stopCarrier(self.root()); });
  k2.script(30, [](rt::Ref self) { game::find(self.root(), inst::kShake).play(); });
  k2.script(85, [](rt::Ref self) {
    rt::Ref root = self.root();
    game::find(root, inst::kShake).play();
    game::find(root, inst::kCarrierK).setX(game::find(root, inst::kHero).x());
  });
  for (int f : {128, 129, 130}) k2.script(f, restoreSpeeds);
  k2.place({.depth = 1, .name = "kx", .symbol = "enemies.k.kx"});
  // Down in 28 frames turning to -78 degrees, and back up from frame 100.
  k2.place({.depth = 2,
            .name = "kxx",
            .symbol = "enemies.k.kxx",
            .first = 2,
            .last = 30,
            .keys = {{2, {}}, {30, {.y = kDrop, .rotation = -78}}}});
  k2.place({.depth = 2,
            .name = "kxx",
            .symbol = "enemies.k.kxx",
            .first = 100,
            .last = kDiveFrames,
            .keys = {{100, {.y = kDrop, .rotation = -78}}, {129, {}}}});
  // The splashes where it struck, and where the carrier lands by the hero.
  k2.place({.depth = 3, .symbol = kSplash, .first = 30, .last = 42, .tf = {.y = kDrop}});
  k2.place({.depth = 3, .symbol = kSplash, .first = 85, .last = 97, .tf = {.y = kDrop}});

  // The trigger: a thin strip hanging 383 px below the carrier; once it has
  // fired it stays empty for 228 frames.
  drawing(lib, "enemies.art.diveStrip", "enemies/dive_trigger");
  rt::Symbol& trigger = lib.clip("enemies.k.diveTrigger", 229);
  trigger.script(1, [](rt::Ref self) { self.stop(); });
  trigger.script(2, [](rt::Ref self) { saveSpeeds(self.root()); });
  trigger.script(3, [](rt::Ref self) { stopCarrier(self.root()); });
  trigger.place({.depth = 1, .symbol = "enemies.art.diveStrip", .tf = {.alpha = kHiddenAlpha}});
}

void build(rt::Library& lib) {
  buildShared(lib);
  buildDive(lib);
  buildHealthBar(lib, "enemies.k.blood", 4, {inst::kCarrierK});
  rt::Symbol& k = buildCarrier(lib, {.symbol = "enemies.k",
                                     .body = "enemies.k.k2",
                                     .bodyName = {"k2"},
                                     .bodyAt = {.x = 47.5, .y = 40.0},
                                     .bodyHandlers = swing(20),
                                     .bar = "enemies.k.blood",
                                     .frogs = {{"frogk", 52.2, 39.0, 60, var::kFrogKX, var::kFrogKY}},
                                     .burstY = 77,
                                     .wrecked = [](rt::Ref self) {
                                       kLeft.set(self, 0);
                                       kRight.set(self, 0);
                                       oneLess(self.root());
                                     }});
  rt::Handlers sense;
  sense.enterFrame = [](rt::Ref self) {
    rt::Ref root = self.root();
    if (!self.hitTest(game::find(root, inst::kHero))) return;
    game::find(root, inst::kDive).play();
    self.play();
  };
  k.place({.depth = 4,
           .name = "diveTrigger",
           .symbol = "enemies.k.diveTrigger",
           .tf = {.x = 63.2, .y = 81.0},
           .handlers = sense});
}

// It starts moving left, turning at x -50 and 500, and swings by 12 as a
// whole.
rt::Handlers handlers(const Row&, const Stage&) {
  rt::Handlers h;
  h.load = [](rt::Ref self) {
    kLeft.set(self, kPatrolStep);
    kRight.set(self, 0);
    clipVar::kBobOrigin.set(self, self.y());
  };
  h.enterFrame = [](rt::Ref self) {
    swingStep(self, kSwing);
    patrolStep(self, {.axis = Patrol::Axis::X,
                      .towardLow = kLeft,
                      .towardHigh = kRight,
                      .low = kTurnLeft,
                      .high = kTurnRight,
                      .turnStep = kPatrolStep});
  };
  return h;
}

GAME_KIND(Kind{.id = "carrierK", .build = build, .symbol = "enemies.k", .phase = Phase::Enemies, .handlers = handlers});

}  // namespace

}  // namespace enemies
