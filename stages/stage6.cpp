// Stage 6 on foot: a lower, shifted ground; the way out is the rocket.
#include "game/timeline.h"
#include "stages/rows.h"

namespace stages {

GAME_ROSTER(game::Roster{
    game::kStage6,
    join({
        // The flight keeps the HUD, the carried score and the glare of this
        // part of the stage.
        keptInto({glare()}, game::kFlight),
        {{.kind = "walls6"}},
        {message("healthText", game::inst::kHealthText, 230), message("moveSpeedText", game::inst::kMoveSpeedText, 190),
         message("jumpText", game::inst::kJumpText, 250)},
        rocketExit(),
        heroAt(88.2, 275.9),
        keptInto(hud(6), game::kFlight),
        {{.kind = "healthPickup", .name = game::inst::kHealthPickup, .x = 508.4, .y = 404.0},
         {.kind = "moveSpeedPickup", .name = {"pavo"}, .x = 9.3, .y = 403.9},
         {.kind = "jumpPickup", .name = {"juuu"}, .x = 407.2, .y = 402.9}},
        hurtAndDeath(),
        keptInto({savegame()}, game::kFlight),
        {{.kind = "cloud2", .name = {"farCloud"}, .x = 559.8, .y = 127.3, .xscale = 75.5, .yscale = 66.9},
         {.kind = "cloud1", .name = {"nearCloud"}, .x = 499.6, .y = 231.2, .xscale = 104.0, .yscale = 66.9}},
        {
            {.kind = "carrierK", .name = game::inst::kCarrierK, .x = 451.1, .y = 48.3, .xscale = 60, .yscale = 60},
            {.kind = "carrierZ",
             .name = game::inst::kCarrierZ,
             .x = 424.2,
             .y = 248.6,
             .xscale = 90,
             .yscale = 90,
             .params = {{game::param::kOrbit, 1}}},
        },
        edges(578.0),
        {
            {.kind = "ground", .box = Box{-294.4, 592.2, 418.9, 468.2}},
            {.kind = "signDeadZone", .x = 262.8, .y = 336.4},
            {.kind = "backdrop6"},
        },
    })});

}  // namespace stages
