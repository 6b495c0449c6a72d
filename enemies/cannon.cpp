// Stage 4's cannon and the drop it calls down. The cannon `top1` holds the
// loop `top2`, which the start sequence plays: its frame 112 goes back to 2
// at once, so it shows frames 2 to 111, once every 110 frames, firing at its frame 55 the shell `tesk`, the muzzle
// blast `nish` and a shake. The shell's frame 30 takes the hero's x for the drop `zurdo` and plays it; `zurdo2` then
// falls at that x over frames 2 to 30, the one part that hurts.
#include "game/kind.h"
#include "game/names.h"
#include "game/screens_button.h"

namespace enemies {

namespace {

using namespace game;

constexpr Inst kShell = inst::kCannonShell;
constexpr Inst kBlast = inst::kCannonBlast;
constexpr Inst kDrop = inst::kCannonDrop;
constexpr int kLoopFrames = 112, kFire = 55;
constexpr int kShellFrames = 31, kAim = 30;
constexpr int kBlastFrames = 12;
constexpr int kDropFrames = 59, kLanded = 31;
constexpr double kDropTop = -70, kFallStep = 22.7;  // in the drop's units

void build(rt::Library& lib) {
  for (const char* a : {"top1", "top2", "tesk", "nish", "zurdo2", "impact"})
    lib.drawing(std::string("hazards.") + a + ".art", std::string("hazards/") + a);

  rt::Symbol& loop = lib.clip("hazards.top2", kLoopFrames);
  loop.script(1, [](rt::Ref self) { self.stop(); });
  loop.script(kFire, [](rt::Ref self) {
    rt::Ref root = self.root();
    find(root, kShell).play();
    find(root, kBlast).play();
    find(root, inst::kShake).play();
  });
  // Back to 2, not 1: frame 1 is the cannon at rest.
  loop.script(kLoopFrames, [](rt::Ref self) { self.gotoAndPlay(2); });
  loop.place({.depth = 1,
              .symbol = "hazards.top2.art",
              .last = kLoopFrames,
              .keys = {{1, {}}, {kFire - 4, {}}, {kFire, {.x = -6}}, {kFire + 10, {}}}});
  rt::Symbol& cannon = lib.clip("hazards.top1", 1);
  cannon.place({.depth = 1, .symbol = "hazards.top1.art"});
  cannon.place({.depth = 2, .name = "top2", .symbol = "hazards.top2"});

  rt::Symbol& shell = lib.clip("hazards.tesk", kShellFrames);
  shell.script(1, [](rt::Ref self) { self.stop(); });
  shell.script(kAim, [](rt::Ref self) {
    rt::Ref root = self.root();
    rt::Ref drop = find(root, kDrop);
    drop.setX(find(root, inst::kHero).x());
    drop.play();
  });
  // It rises out of the stage, shrinking.
  shell.place({.depth = 1,
               .symbol = "hazards.tesk.art",
               .first = 2,
               .last = kAim - 1,
               .keys = {{2, {}}, {kAim - 1, {.x = 60, .y = -330, .xscale = 40, .yscale = 40}}}});

  rt::Symbol& blast = lib.clip("hazards.nish", kBlastFrames);
  blast.script(1, [](rt::Ref self) { self.stop(); });
  blast.place(
      {.depth = 1,
       .symbol = "hazards.nish.art",
       .first = 2,
       .last = kBlastFrames - 1,
       .keys = {{2, {.xscale = 50, .yscale = 50}}, {kBlastFrames - 1, {.xscale = 120, .yscale = 120, .alpha = 10}}}});

  lib.clip("hazards.zurdo2", 1).place({.depth = 1, .symbol = "hazards.zurdo2.art"});
  rt::Symbol& drop = lib.clip("hazards.zurdo", kDropFrames);
  drop.script(1, [](rt::Ref self) { self.stop(); });
  drop.script(2, [](rt::Ref self) { startSound(self, "drop"); });
  drop.script(kLanded, [](rt::Ref self) { find(self.root(), inst::kShake).play(); });
  const double bottom = kDropTop + kFallStep * (kLanded - 1 - 2);
  drop.place({.depth = 1,
              .name = "zurdo2",
              .symbol = "hazards.zurdo2",
              .first = 2,
              .last = kLanded - 1,
              .keys = {{2, {.y = kDropTop}}, {kLanded - 1, {.y = bottom}}}});
  drop.place({.depth = 2,
              .symbol = "hazards.impact.art",
              .first = kLanded,
              .last = kDropFrames,
              .keys = {{kLanded, {.y = bottom + 40, .xscale = 60, .yscale = 60}},
                       {kDropFrames, {.y = bottom + 40, .xscale = 140, .yscale = 140, .alpha = 0}}}});
}

rt::Handlers none(const Row&, const Stage&) { return {}; }

GAME_KIND(Kind{.id = "cannon", .build = build, .symbol = "hazards.top1", .phase = Phase::Enemies, .handlers = none});
GAME_KIND(Kind{.id = "shell", .build = build, .symbol = "hazards.tesk", .phase = Phase::Enemies, .handlers = none});
GAME_KIND(Kind{
    .id = "muzzleBlast", .build = build, .symbol = "hazards.nish", .phase = Phase::Enemies, .handlers = none});
GAME_KIND(Kind{.id = "drop", .build = build, .symbol = "hazards.zurdo", .phase = Phase::Enemies, .handlers = none});

}  // namespace

}  // namespace enemies
