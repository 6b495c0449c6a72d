// The night scenery behind each stage: one family of kinds, one drawing a
// stage, drawn behind everything and running nothing.
#include "game/kind.h"

namespace stages {

namespace {

struct Backdrop {
  const char* id;
  const char* symbol;
  const char* art;
};
constexpr Backdrop kBackdrops[] = {
    {"backdrop1", "stage.backdrop.night1", "stage/night1"}, {"backdrop2", "stage.backdrop.night2", "stage/night2"},
    {"backdrop3", "stage.backdrop.night3", "stage/night3"}, {"backdrop4", "stage.backdrop.night4", "stage/night4"},
    {"backdrop5", "stage.backdrop.night5", "stage/night5"}, {"backdrop6", "stage.backdrop.night6", "stage/night6"},
    {"backdrop7", "stage.backdrop.night7", "stage/night7"},
};

void build(rt::Library& lib) {
  for (const Backdrop& b : kBackdrops) lib.drawing(b.symbol, b.art);
}

constexpr game::Kind kind(const Backdrop& b) {
  return {.id = b.id, .build = build, .symbol = b.symbol, .phase = game::Phase::None, .layer = game::Layer::Backdrop};
}

GAME_KIND(kind(kBackdrops[0]));
GAME_KIND(kind(kBackdrops[1]));
GAME_KIND(kind(kBackdrops[2]));
GAME_KIND(kind(kBackdrops[3]));
GAME_KIND(kind(kBackdrops[4]));
GAME_KIND(kind(kBackdrops[5]));
GAME_KIND(kind(kBackdrops[6]));

}  // namespace

}  // namespace stages
