// Stage 2: the ground `zer` and the thin platform `nn`.
#include "game/timeline.h"
#include "stages/rows.h"

namespace stages {

GAME_ROSTER(game::Roster{
    game::kStage2,
    join({
        {
            {.kind = "backdrop2"},
            ground("zer"),
            {.kind = "thin", .name = "nn", .box = Box{346.6, 472.1, 286.1, 301.7}},
        },
        edges(578.0),
        {
            {.kind = "carrierS",
             .name = game::inst::kCarrierS,
             .x = 87.8,
             .y = 56.2,
             .xscale = 90,
             .yscale = 90,
             .params = {{"speed", 4}, {"bound", 500}}},
            {.kind = "carrierB", .name = game::inst::kCarrierB, .x = 283.4, .y = 173.7, .xscale = 85, .yscale = 85},
            {.kind = "carrierZ", .name = game::inst::kCarrierZ, .x = 247.2, .y = 61.0, .xscale = 90, .yscale = 90},
        },
        heroAt(88.2, 275.9),
        {{.kind = "portal"}},
        {{.kind = "walls2"}, glare()},
    })});

}  // namespace stages
