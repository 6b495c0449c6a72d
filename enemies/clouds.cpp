// The two drifting clouds (stages 1 and 6 on foot): pictures in front of the
// scene, each drifting left at its own pace and coming back at the right
// edge at a new random height once it is 200 px beyond the left one.
#include "game/kind.h"
#include "runtime/player.h"

namespace enemies {

namespace {

using namespace game;

struct Cloud {
  const char* id;
  double step;  // pixels a frame, leftwards
  int heights;  // the new height is random(heights) + lowest
  double lowest;
};

constexpr Cloud kClouds[] = {
    {"cloud1", 3, 300, 150},
    {"cloud2", 2, 200, 100},
};
constexpr double kGone = -200, kBack = 550;

void build(rt::Library& lib) {
  lib.drawing("hazards.cloud.art", "hazards/cloud");
  lib.clip("hazards.cloud", 1).place({.depth = 1, .symbol = "hazards.cloud.art"});
}

template <int I>
rt::Handlers handlers(const Row&, const Stage&) {
  rt::Handlers h;
  h.enterFrame = [](rt::Ref self) {
    const Cloud& c = kClouds[I];
    self.setX(self.x() - c.step);
    if (self.x() <= kGone) {
      self.setX(kBack);
      self.setY(self.player().random(c.heights) + c.lowest);
    }
  };
  return h;
}

GAME_KIND(Kind{
    .id = kClouds[0].id, .build = build, .symbol = "hazards.cloud", .layer = Layer::Front, .handlers = handlers<0>});
GAME_KIND(Kind{
    .id = kClouds[1].id, .build = build, .symbol = "hazards.cloud", .layer = Layer::Front, .handlers = handlers<1>});

}  // namespace

}  // namespace enemies
