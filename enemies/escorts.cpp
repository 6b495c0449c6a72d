// The boss's three escorts: `topenem` drops from above the stage at the
// hero's x, `xxxx` crosses from the right edge at his height, slanting
// down, and `xxxxy` rises from below at his x. Each is a small helicopter
// `xp` whose zone `xp.zarbe` hurts; each shakes the stage as it comes and
// is gone at its frame 51. The last one's frame 86 sends the boss off.
#include <vector>

#include "game/kind.h"
#include "game/names.h"

namespace enemies {

namespace {

using namespace game;

constexpr int kShown = 2, kLastShown = 50;
constexpr int kSendsBoss = 86;  // `xxxxy` only

struct Escort {
  const char* id;
  const char* symbol;
  int frames;
  rt::Transform from, to;  // where `xp` enters and leaves, in the escort's units
};
// The escorts stand at x 275, y 0 (`xxxx` at x 0): the boss's scripts set
// the coordinate that follows the hero.
const Escort kEscorts[] = {
    {"escortTop", "boss.topenem", 113, {.y = -60}, {.y = 510}},
    {"escortRight", "boss.xxxx", 90, {.x = 610, .y = -60}, {.x = -70, .y = 60}},
    {"escortBottom", "boss.xxxxy", 113, {.y = 510}, {.y = -60}},
};

void build(rt::Library& lib) {
  lib.drawing("boss.art.escort", "boss/escort");
  lib.drawing("boss.art.escortZone", "", rt::Rect::of(-34, 36, -14, 16));
  lib.clip("boss.xp.zarbe", 1).place({.depth = 1, .symbol = "boss.art.escortZone"});
  rt::Symbol& xp = lib.clip("boss.xp", 1);
  xp.place({.depth = 1, .symbol = "boss.art.escort"});
  xp.place({.depth = 2, .name = "zarbe", .symbol = "boss.xp.zarbe"});

  for (const Escort& e : kEscorts) {
    rt::Symbol& s = lib.clip(e.symbol, e.frames);
    s.script(1, [](rt::Ref self) { self.stop(); });
    s.script(kShown, [](rt::Ref self) { find(self.root(), inst::kShake).play(); });
    s.place({.depth = 1,
             .name = "xp",
             .symbol = "boss.xp",
             .first = kShown,
             .last = kLastShown,
             .keys = {{kShown, e.from}, {kLastShown, e.to}}});
  }
  lib.mutableFind("boss.xxxxy")->script(kSendsBoss, [](rt::Ref self) {
    rt::Ref root = self.root();
    bossVar::kLeft.set(find(root, inst::kBoss), 5);
    find(root, inst::kEscortTimer).gotoAndStop(1);
  });
}

std::vector<Kind> family() {
  std::vector<Kind> out;
  for (const Escort& e : kEscorts)
    out.push_back({.id = e.id, .build = build, .symbol = e.symbol, .layer = Layer::Front});
  return out;
}

GAME_KINDS(family());

}  // namespace

}  // namespace enemies
