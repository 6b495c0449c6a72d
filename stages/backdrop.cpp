// The night scenery behind each stage: one family of kinds, one drawing a
// stage, drawn behind everything and running nothing.
#include <vector>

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

std::vector<game::Kind> family() {
  std::vector<game::Kind> out;
  for (const Backdrop& b : kBackdrops)
    out.push_back(
        {.id = b.id, .build = build, .symbol = b.symbol, .phase = game::Phase::None, .layer = game::Layer::Backdrop});
  return out;
}

GAME_KINDS(family());

}  // namespace

}  // namespace stages
