// The press `tt` and its trigger `pressTrigger` (stage 2). The trigger's
// frame 1 is its area; touched, it plays the press and itself, and its 76
// empty frames after are the press's rest: it cannot fire again until it
// wraps. The press slams its plate `ttt` down over frames 2 to 9, shakes
// the stage and lifts it back by frame 39; frame 1 is harmless.
#include "game/kind.h"
#include "game/look.h"
#include "game/names.h"
#include "game/screens_button.h"

namespace enemies {

namespace {

using namespace game;

constexpr Inst kPress = inst::kPress;
constexpr int kPressFrames = 39;
constexpr int kSlam = 9;            // the plate is down: shake and sound
constexpr double kDrop = 131;       // how far it falls, in the press's units
constexpr int kTriggerFrames = 77;  // 1 armed, 76 resting

void build(rt::Library& lib) {
  lib.drawing("hazards.tt.head.art", "hazards/tt_head");
  lib.drawing("hazards.tt.frame.art", "hazards/tt_frame");
  lib.drawing("hazards.tt.ttt.art", "hazards/tt_ttt");
  lib.drawing("hazards.pressTrigger.art", "hazards/press_trigger");
  lib.clip("hazards.tt.ttt", 1).place({.depth = 1, .symbol = "hazards.tt.ttt.art"});

  const std::vector<rt::Keyframe> fall = {{1, {}}, {2, {}}, {kSlam, {.y = kDrop}}, {kPressFrames, {}}};
  rt::Symbol& tt = lib.clip("hazards.tt", kPressFrames);
  tt.script(1, [](rt::Ref self) { self.stop(); });
  tt.script(kSlam, [](rt::Ref self) {
    find(self.root(), inst::kShake).play();
    startSound(self, "press");
  });
  tt.place({.depth = 1, .symbol = "hazards.tt.frame.art", .last = kPressFrames});
  tt.place({.depth = 2, .symbol = "hazards.tt.head.art", .last = kPressFrames, .keys = fall});
  tt.place({.depth = 3, .name = "ttt", .symbol = "hazards.tt.ttt", .first = 2, .last = kPressFrames, .keys = fall});

  rt::Symbol& trigger = lib.clip("hazards.pressTrigger", kTriggerFrames);
  trigger.script(1, [](rt::Ref self) { self.stop(); });
  trigger.place({.depth = 1, .symbol = "hazards.pressTrigger.art", .tf = {.alpha = kHiddenAlpha}});
}

rt::Handlers triggerHandlers(const Row&, const Stage&) {
  rt::Handlers h;
  h.enterFrame = [](rt::Ref self) {
    rt::Ref root = self.root();
    if (!self.hitTest(find(root, inst::kHero))) return;
    find(root, kPress).play();
    self.play();
  };
  return h;
}

rt::Handlers none(const Row&, const Stage&) { return {}; }

GAME_KIND(Kind{.id = "press", .build = build, .symbol = "hazards.tt", .phase = Phase::Enemies, .handlers = none});
GAME_KIND(Kind{.id = "pressTrigger",
               .build = build,
               .symbol = "hazards.pressTrigger",
               .phase = Phase::Enemies,
               .handlers = triggerHandlers,
               .box = rt::Rect::of(0, 100, 0, 100)});

}  // namespace

}  // namespace enemies
