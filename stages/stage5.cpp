// Stage 5: the ground and the thin platform `nn`.
#include "game/timeline.h"
#include "stages/rows.h"

namespace stages {

GAME_ROSTER(game::Roster{
    game::kStage5,
    join({
        {
            {.kind = "backdrop5"},
            ground(),
            {.kind = "thin", .name = "nn", .box = Box{219.0, 344.5, 301.9, 317.5}},
        },
        edges(578.0),
        {
            {.kind = "carrierA", .name = game::inst::kCarrierA, .x = 313.8, .y = 114.5, .xscale = 75, .yscale = 75},
            {.kind = "carrierB", .name = game::inst::kCarrierBQ, .x = 28.9, .y = 41.0, .xscale = 85, .yscale = 85},
            {.kind = "carrierS",
             .name = game::inst::kCarrierS,
             .x = 154.2,
             .y = 170.3,
             .xscale = 66,
             .yscale = 66,
             .params = {{"speed", 2}, {"bound", 550}}},
            {.kind = "spinControl", .name = "spinControl", .x = -33.8, .y = 480.2},
            {.kind = "spinTimer", .name = "spinTimer", .x = -15.7, .y = 483.6},
        },
        heroAt(58.2, 275.9),
        {{.kind = "portal"}},
        {{.kind = "walls5"}, glare()},
    })});

}  // namespace stages
