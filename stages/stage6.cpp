// Stage 6 on foot: a lower, shifted ground; the way out is the rocket.
#include "game/timeline.h"
#include "stages/rows.h"

namespace stages {

GAME_ROSTER(game::Roster{
    game::kStage6,
    join({
        {
            {.kind = "backdrop6"},
            {.kind = "ground", .box = Box{-294.4, 592.2, 418.9, 468.2}},
        },
        edges(578.0),
        {
            {.kind = "carrierZ",
             .name = game::inst::kCarrierZ,
             .x = 424.2,
             .y = 248.6,
             .xscale = 90,
             .yscale = 90,
             .params = {{"orbit", 1}}},
            {.kind = "carrierK", .name = game::inst::kCarrierK, .x = 451.1, .y = 48.3, .xscale = 60, .yscale = 60},
        },
        {savegame()},
        hurtAndDeath(),
        hud(6),
        heroAt(88.2, 275.9),
        {{.kind = "rocket"}},
        {{.kind = "walls6"}, glare()},
    })});

}  // namespace stages
