// The final stage's frog holders `v1` to `v8`: hidden on frame 1; on frame 2
// (the boss releases one) a fresh frog appears at the start point and drifts
// by its own pair `q1`, `q2` ... `q15`, `q16`. Struck, the holder goes back
// to frame 1 and the frog is gone.
#include <iterator>
#include <vector>

#include "enemies/parts.h"
#include "game/kind.h"
#include "game/names.h"

namespace enemies {

namespace {

using namespace game;

struct Holder {
  const char* id;
  const char* symbol;
  const char* frog;  // the frog's instance name
  const char* look;  // its drawing: kFrog, or the purple kFrogAlt
  double scale;
};
const Holder kHolders[] = {
    {"frogHolder1", "enemies.v1", "frog", kFrog, 59},  {"frogHolder2", "enemies.v2", "frog2", kFrogAlt, 59},
    {"frogHolder3", "enemies.v3", "frog3", kFrog, 57}, {"frogHolder4", "enemies.v4", "frog4", kFrogAlt, 57},
    {"frogHolder5", "enemies.v5", "frog", kFrog, 59},  {"frogHolder6", "enemies.v6", "frog2", kFrogAlt, 59},
    {"frogHolder7", "enemies.v7", "frog3", kFrog, 57}, {"frogHolder8", "enemies.v8", "frog4", kFrogAlt, 57},
};
// One holder for each of the game's holder names and drift pairs.
static_assert(std::size(kHolders) == std::size(inst::kFrogHolders));
static_assert(std::size(kHolders) == std::size(var::kHolderDrift));

void build(rt::Library& lib) {
  buildShared(lib);
  for (size_t i = 0; i < std::size(kHolders); ++i) {
    const Holder& h = kHolders[i];
    rt::Symbol& v = lib.clip(h.symbol, 2);
    v.stopEveryFrame();
    v.script(2, [](rt::Ref self) {
      rt::Ref root = self.root();
      var::kFinalFrogsLeft.set(root, var::kFinalFrogsLeft.of(root) - 1);
    });
    v.place({.depth = 1,
             .name = h.frog,
             .symbol = h.look,
             .first = 2,
             .last = 2,
             .tf = {.x = 0.9, .y = 2.6, .xscale = h.scale, .yscale = h.scale},
             .handlers = drift(var::kHolderDrift[i][0], var::kHolderDrift[i][1])});
  }
}

std::vector<Kind> family() {
  std::vector<Kind> out;
  for (const Holder& h : kHolders)
    out.push_back({.id = h.id, .build = build, .symbol = h.symbol, .phase = Phase::Enemies});
  return out;
}

GAME_KINDS(family());

}  // namespace

}  // namespace enemies
