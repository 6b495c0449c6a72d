// The flight's block maze `enemy2`: twelve stone pillars in the strip `maxs`,
// scrolling in from the right once the mine field has passed. The pillars
// do not hurt; hidden pushers along their faces shove the ship away from
// them, so a ship that misses a gap is carried left towards the beam.
// Played by the mine field, the maze ends on frame 820 by sending the beam
// back out, and stops on 821.
#include <string>

#include "game/kind.h"
#include "game/look.h"
#include "game/names.h"
#include "stages/flight.h"

namespace stages {

namespace {

constexpr int kMazeFrames = 821;
constexpr int kBeamBack = 820;
constexpr double kMazeStep = 4.2;  // pixels a frame to the left
constexpr double kMazeStartX = 570;
constexpr int kMazeGone = 801;  // every pillar is past the left edge well before
constexpr double kSidePush = 7, kFacePush = 5;

// A pillar hangs from the top, stands on the bottom or floats; the faces it
// shows the ship are the ones guarded. Its box is in the strip's pixels; the
// strip starts at the stage's top left.
enum class Mount { Top, Bottom, Free };
struct Block {
  double x0, x1, y0, y1;
  Mount mount;
};
// Gates alternate high, low and middle with room between them to climb or
// dive at the ship's speed of 4; the free pillars may be passed either side.
constexpr Block kBlocks[] = {
    {0, 80, 270, 490, Mount::Bottom},      {360, 440, -40, 180, Mount::Top},    {700, 780, -40, 110, Mount::Top},
    {700, 780, 310, 490, Mount::Bottom},   {1040, 1130, 200, 270, Mount::Free}, {1450, 1530, -40, 220, Mount::Top},
    {1450, 1530, 400, 490, Mount::Bottom}, {1800, 1880, -40, 60, Mount::Top},   {1800, 1880, 240, 490, Mount::Bottom},
    {2150, 2240, 190, 260, Mount::Free},   {2500, 2580, -40, 160, Mount::Top},  {2500, 2580, 340, 490, Mount::Bottom},
};

// The pushers' boxes around a face. The left side's reaches over most of
// the pillar: a ship held into it gains only 1.2 pixels a frame on the
// pillar (4 + 4.2 - 7) while it is carried left, so it meets the beam long
// before it could come out the other side. The end pushers stand out a
// little ahead of the pillar and funnel a ship that comes in slightly off
// the gap.
constexpr double kSideOut = 6, kSideIn = 10, kEndOut = 6, kEndIn = 14, kEndLead = 16, kEndTrail = 8;

struct Pusher {
  double x0, x1, y0, y1, dx, dy;
};

template <typename F>
void eachPusher(const Block& b, F&& f) {
  const double top = b.mount == Mount::Top ? b.y0 : b.y0 + kEndIn;
  const double bottom = b.mount == Mount::Bottom ? b.y1 : b.y1 - kEndIn;
  f(Pusher{b.x0 - kSideOut, b.x1 - kSideIn, top, bottom, -kSidePush, 0});
  f(Pusher{b.x1 - kSideIn, b.x1 + kSideOut, top, bottom, kSidePush, 0});
  if (b.mount != Mount::Top) f(Pusher{b.x0 - kEndLead, b.x1 + kEndTrail, b.y0 - kEndOut, b.y0 + kEndIn, 0, -kFacePush});
  if (b.mount != Mount::Bottom)
    f(Pusher{b.x0 - kEndLead, b.x1 + kEndTrail, b.y1 - kEndIn, b.y1 + kEndOut, 0, kFacePush});
}

// The hidden rectangle is 48 x 120, stretched onto each pusher's box.
constexpr double kPusherW = 48, kPusherH = 120;

void build(rt::Library& lib) {
  lib.drawing("flight.art.mazePusher", "stage/pusher");
  lib.clip("flight.mazePusher", 1)
      .place({.depth = 1, .symbol = "flight.art.mazePusher", .tf = {.alpha = game::kHiddenAlpha}});

  rt::Symbol& maxs = lib.clip("flight.maxs", 1);
  int depth = 1, n = 1;
  for (const Block& b : kBlocks) {
    const std::string art = "flight.art.block" + std::to_string(n);
    lib.drawing(art, "flight/block_" + std::to_string(n++));
    maxs.place({.depth = depth++, .symbol = art, .tf = {.x = b.x0, .y = b.y0}});
  }
  for (const Block& b : kBlocks)
    eachPusher(b, [&](const Pusher& p) {
      maxs.place({.depth = depth++,
                  .symbol = "flight.mazePusher",
                  .tf = {.x = p.x0,
                         .y = p.y0,
                         .xscale = 100 * (p.x1 - p.x0) / kPusherW,
                         .yscale = 100 * (p.y1 - p.y0) / kPusherH},
                  .handlers = {.enterFrame = pushShip(p.dx, p.dy)}});
    });

  rt::Symbol& maze = lib.clip("flight.enemy2", kMazeFrames);
  maze.script(1, [](rt::Ref self) { self.stop(); });
  maze.script(kBeamBack, [](rt::Ref self) { game::find(self.root(), game::inst::kBeam).play(); });
  maze.script(kMazeFrames, [](rt::Ref self) { self.stop(); });
  maze.place({.depth = 1,
              .name = "maxs",
              .symbol = "flight.maxs",
              .first = 2,
              .last = kMazeGone - 1,
              .keys = {{2, {.x = kMazeStartX}}, {kMazeGone - 1, {.x = kMazeStartX - kMazeStep * (kMazeGone - 3)}}}});
}

// After the ship has steered, as the edges do.
GAME_KIND(game::Kind{.id = "maze", .build = build, .symbol = "flight.enemy2", .phase = game::Phase::AfterBlocks});

}  // namespace

}  // namespace stages
