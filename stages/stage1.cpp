// Stage 1: the swamp's edge, a ground and one ledge.
#include "game/timeline.h"
#include "stages/rows.h"

namespace stages {

// Registers stage 1 as one flat list of rows: join appends the groups in the order written, from
// the glare that covers everything to the backdrop. The 17 given to heroAt becomes the bullet
// template's fixed speed, and exitAt, left at its non-final default, adds the fade that the portal
// starts on its frame 71. Boxes read left, right, top, bottom, with y growing downward. The
// ledge's underside at 403.5 is 23.4 units above the ground's top at 426.9; the extra pusher, from
// 393.6 to 445.6, closes that gap at the ledge's left end and pushes left, as the right edge does.
GAME_ROSTER(game::Roster{
    game::kStage1,
    join({
        {glare(), {.kind = "walls1"}},
        exitAt(217.6, 231.8, 484.9, 249.2),
        heroAt(88.2, 275.9, 17),
        hud(1),
        hurtAndDeath(),
        {savegame()},
        coins({{220.7, 330.2}, {236.7, 314.1}, {252.7, 298.1}, {270.4, 282.1}, {290.6, 271.1}, {314.4, 271.1},
               {336.4, 277.4}, {192.8, 348.6}, {192.8, 377.6}, {167.0, 378.5}, {167.0, 348.6}, {139.1, 348.6},
               {139.1, 377.6}, {113.3, 348.6}, {113.3, 377.6}, {519.1, 322.4}, {491.2, 293.5}, {491.2, 322.4},
               {465.4, 293.5}, {465.4, 322.4}, {438.1, 322.5}, {438.1, 293.5}, {412.3, 293.5}, {412.3, 322.4},
               {384.4, 293.5}, {384.4, 322.4}, {358.6, 293.5}, {358.6, 322.4}}),
        {{.kind = "cloud2", .name = {"farCloud"}, .x = 559.8, .y = 127.3, .xscale = 75.5, .yscale = 66.9},
         {.kind = "cloud1", .name = {"nearCloud"}, .x = 499.6, .y = 231.2, .xscale = 104.0, .yscale = 66.9}},
        {{.kind = "wheel", .name = {"charkh"}, .x = 531.8, .y = 358.2, .xscale = 125.1, .yscale = 118.2},
         {.kind = "chaser", .name = game::inst::kChaser, .x = 183.6, .y = 177.9, .xscale = 54.7, .yscale = 60.5}},
        {{.kind = "carrierS",
          .name = game::inst::kCarrierS,
          .x = 262.9,
          .y = 112.8,
          .xscale = 90,
          .yscale = 90,
          .params = {{game::param::kSpeed, 3}, {game::param::kBound, 500}}}},
        {{.kind = "pusher",
          .box = Box{348.5, 396.5, 393.6, 445.6},
          .params = {{game::param::kPush, -17}}}},  // under the ledge's left end
        edges(578.0),
        {
            {.kind = "ledge", .box = Box{348.5, 609.1, 360.9, 403.5}},
            ground(),
            {.kind = "backdrop1"},
        },
    })});

}  // namespace stages
