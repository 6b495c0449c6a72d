// The chaser `jogh` (stages 1 and 3): asleep and harmless on frame 1 as the
// body `mama`; a strike on `mama` (the bullet's hit list) wakes it on frame
// 2, where it homes on the hero and its part `ow.owl` hurts. A strike on
// `owl` plays `ow`, which blows `owl` away for good.
#include <cmath>

#include "game/kind.h"
#include "game/look.h"
#include "game/names.h"
#include "game/screens_button.h"

namespace enemies {

namespace {

using namespace game;

constexpr Var<double> kSpeed{"speed"};
constexpr double kHoming = 2.5;
constexpr int kOwFrames = 10;
constexpr int kBurstFrames = 11;

void build(rt::Library& lib) {
  for (const char* a : {"mama", "awake", "owl", "zarbe", "burst", "blast_1", "blast_2", "blast_3"})
    lib.drawing(std::string("hazards.jogh.") + a + ".art", std::string("hazards/jogh_") + a);
  lib.clip("hazards.jogh.mama", 1).place({.depth = 1, .symbol = "hazards.jogh.mama.art"});
  lib.clip("hazards.jogh.owl", 1).place({.depth = 1, .symbol = "hazards.jogh.owl.art"});
  lib.clip("hazards.jogh.zarbe", 1)
      .place({.depth = 1, .symbol = "hazards.jogh.zarbe.art", .tf = {.alpha = kHiddenAlpha}});

  // Frame 1 holds `owl`; played, it is gone from frame 2 with a shake and
  // an explosion that clears on frame 10, where it stops for good.
  rt::Symbol& ow = lib.clip("hazards.jogh.ow", kOwFrames);
  ow.script(1, [](rt::Ref self) { self.stop(); });
  ow.script(2, [](rt::Ref self) { find(self.root(), inst::kShake).play(); });
  ow.script(kOwFrames, [](rt::Ref self) { self.stop(); });
  ow.place({.depth = 1, .name = "owl", .symbol = "hazards.jogh.owl"});
  for (int i = 0; i < 3; ++i)
    ow.place({.depth = 2,
              .symbol = "hazards.jogh.blast_" + std::to_string(i + 1) + ".art",
              .first = 2 + i * 3,
              .last = 4 + i * 3 - (i == 2 ? 1 : 0)});

  // The wake-up burst: plays once as the chaser wakes, then empty.
  rt::Symbol& burst = lib.clip("hazards.jogh.burst", kBurstFrames);
  burst.script(2, [](rt::Ref self) { startSound(self, "wake"); });
  burst.script(kBurstFrames, [](rt::Ref self) { self.stop(); });
  burst.place({.depth = 1,
               .symbol = "hazards.jogh.burst.art",
               .first = 2,
               .last = 10,
               .keys = {{2, {.xscale = 40, .yscale = 40}}, {10, {.xscale = 130, .yscale = 130, .alpha = 20}}}});

  rt::Symbol& s = lib.clip("hazards.jogh", 2);
  s.label(2, "dead");
  s.stopEveryFrame();
  s.place({.depth = 1, .name = "mama", .symbol = "hazards.jogh.mama", .first = 1, .last = 1});
  s.place({.depth = 1, .symbol = "hazards.jogh.awake.art", .first = 2, .last = 2});
  s.place({.depth = 2, .name = "zarbe", .symbol = "hazards.jogh.zarbe", .first = 2, .last = 2});
  s.place({.depth = 3, .name = inst::kChaserStrike.name, .symbol = "hazards.jogh.ow", .first = 2, .last = 2});
  s.place({.depth = 4, .symbol = "hazards.jogh.burst", .first = 2, .last = 2});
}

rt::Handlers handlers(const Row&, const Stage&) {
  rt::Handlers h;
  h.load = [](rt::Ref self) { kSpeed.set(self, kHoming); };
  h.enterFrame = [](rt::Ref self) {
    rt::Ref root = self.root();
    if (!var::kChaserHunts.of(root)) return;
    rt::Ref hero = find(root, inst::kHero);
    const double dx = hero.x() - self.x(), dy = hero.y() - self.y();
    const double angle = std::atan2(dy, dx), distance = std::sqrt(dx * dx + dy * dy);
    const double speed = kSpeed.of(self);
    if (speed < distance) {
      self.setX(self.x() + std::cos(angle) * speed);
      self.setY(self.y() + std::sin(angle) * speed);
    }
  };
  return h;
}

GAME_KIND(Kind{
    .id = "chaser", .build = build, .symbol = "hazards.jogh", .phase = Phase::Enemies, .handlers = handlers});

}  // namespace

}  // namespace enemies
