// The exit portal `exit`: it opens on the key's touch (frames 2 to 14),
// stays open in a loop (15 to 48) while its touch zone `mame` exists, and
// closes (49 to 86) once the hero has stepped in; on its frame 71 the fade
// (or, on the final stage, the ending) begins. It looks like the start
// portal and reuses its drawings.
#include "game/kind.h"
#include "game/look.h"
#include "game/names.h"

namespace stages {

namespace {

rt::Transform look(double scale, double alpha, double rotation = 0) {
  return {.xscale = scale, .yscale = scale, .rotation = rotation, .alpha = alpha};
}

// The start portal's drawings are 88 units across; the exit's placement
// scale nearly doubles them, so they are drawn at this size inside.
constexpr double kSize = 45;
double sized(double percent) { return kSize * percent / 100; }

void build(rt::Library& lib) {
  lib.drawing("exit.art.glow", "start/glow");
  lib.drawing("exit.art.swirl", "start/swirl");
  lib.drawing("exit.art.motes", "start/motes");
  // The zone's drawing is the shared hidden box, 202 x 75 units.
  const rt::Rect z = rt::Rect::of(0, 202, 0, 75);
  lib.drawing("exit.art.zone", "stage/zone", z);

  rt::Symbol& s = lib.clip("exit.portal", 86);
  s.script(1, [](rt::Ref self) { self.stop(); });
  s.script(48, [](rt::Ref self) { self.gotoAndPlay(15); });
  s.script(71, [](rt::Ref self) {
    rt::Ref root = self.root();
    game::find(root, game::inst::kEnding).play();
    game::find(root, game::inst::kExitFade).play();
  });
  s.script(86, [](rt::Ref self) { self.stop(); });

  // One turn of the swirl takes the 33 frames of the open loop, so the jump
  // from 48 back to 15 is seamless.
  constexpr double kTurn = 360.0 / 33;
  s.place({.depth = 1,
           .symbol = "exit.art.glow",
           .first = 2,
           .last = 85,
           .keys = {{2, look(sized(4), 50)},
                    {14, look(sized(100), 85)},
                    {31, look(sized(112), 100)},
                    {48, look(sized(100), 85)},
                    {55, look(sized(130), 100)},
                    {85, look(sized(5), 0)}}});
  s.place({.depth = 2,
           .symbol = "exit.art.swirl",
           .first = 2,
           .last = 84,
           .keys = {{2, look(sized(2), 100, -13 * kTurn)},
                    {14, look(sized(100), 100, -kTurn)},
                    {15, look(sized(100), 100, 0)},
                    {48, look(sized(100), 100, 360)},
                    {49, look(sized(100), 100, 0)},
                    {84, look(sized(2), 60, -420)}}});
  s.place({.depth = 3,
           .symbol = "exit.art.motes",
           .first = 2,
           .last = 70,
           .keys = {{2, look(sized(2), 100, 20)},
                    {14, look(sized(100), 100, 1.8)},
                    {15, look(sized(100), 100, 0)},
                    {48, look(sized(100), 100, -60)},
                    {49, look(sized(100), 100, 0)},
                    {70, look(sized(10), 0, 60)}}});
  // The zone: 32 units square about the origin, all but invisible.
  s.place({.depth = 4,
           .name = "mame",
           .symbol = "exit.art.zone",
           .first = 15,
           .last = 47,
           .tf = {.x = -16,
                  .y = -16,
                  .xscale = 100 * 32 / (z.xmax - z.xmin),
                  .yscale = 100 * 32 / (z.ymax - z.ymin),
                  .alpha = game::kHiddenAlpha}});
}

// The zone comes and goes with the portal's frames, so it is looked up
// without the path check.
void touch(const rt::Ref& hero) {
  rt::Ref root = hero.root();
  if (!hero.hitTest(game::findPart(root, game::inst::kPortalZone))) return;
  game::find(root, game::inst::kPortal).gotoAndPlay(50);
  game::holdHero(root);
}

GAME_KIND(game::Kind{.id = "portal",
                     .build = build,
                     .symbol = "exit.portal",
                     .layer = game::Layer::Backdrop,
                     .touch = game::Touch{.rank = 1, .test = touch}});

}  // namespace

}  // namespace stages
