// The jets `spol` and `spol2` (stage 3): looping for ever from the stage's
// start, each shows one jet for 22 frames of its loop; the whole clip is the
// harmful area, so an empty frame cannot hurt. Loops of different lengths
// let the two drift apart.
#include <iterator>

#include "game/kind.h"
#include "game/screens_button.h"

namespace enemies {

namespace {

using namespace game;

struct Jet {
  const char* id;
  const char* symbol;
  int frames;      // the loop's length
  int firstShown;  // the jet shows from here for kShown frames
};

constexpr int kShown = 22;
constexpr Jet kJets[] = {
    {"jet1", "hazards.spol", 86, 1},
    {"jet2", "hazards.spol2", 97, 38},
};

void build(rt::Library& lib) {
  lib.drawing("hazards.jet.art", "hazards/jet");
  for (const Jet& j : kJets) {
    rt::Symbol& s = lib.clip(j.symbol, j.frames);
    s.script(j.firstShown, [](rt::Ref self) { startSound(self, "jet"); });
    // The drawing is 100 long: it grows from 117 to 158 and shrinks to 73.
    const int a = j.firstShown, last = j.firstShown + kShown - 1;
    s.place({.depth = 1,
             .symbol = "hazards.jet.art",
             .first = a,
             .last = last,
             .keys = {{a, {.yscale = 117}}, {a + 7, {.yscale = 158}}, {last, {.yscale = 73}}}});
  }
}

rt::Handlers none(const Row&, const Stage&) { return {}; }

GAME_KIND(Kind{
    .id = kJets[0].id, .build = build, .symbol = kJets[0].symbol, .phase = Phase::Enemies, .handlers = none});
GAME_KIND(Kind{
    .id = kJets[1].id, .build = build, .symbol = kJets[1].symbol, .phase = Phase::Enemies, .handlers = none});
static_assert(std::size(kJets) == 2);

}  // namespace

}  // namespace enemies
