// Stage 2: the ground `zer` and the thin platform `nn`.
#include "game/timeline.h"
#include "stages/rows.h"

namespace stages {

// Sets out stage 2 so that its rewards lie within reach of the press. The pressTrigger box spans x
// 313.3 to 444.2 and y 162.4 to 429.5: it takes in the space above and below the thin platform
// (286.1 to 301.7) and dips 2.6 units into the ground. Both pick-ups, at x 345.4 and 407.6, and
// the portal's origin at 416.4 fall inside it; the box is written out by itself, so moving any of
// them does not move it. Here heroAt gets no speed, which leaves the bullet's fixed speed at 0,
// and the two pick-up messages rest 40 units apart.
GAME_ROSTER(game::Roster{
    game::kStage2,
    join({
        {glare(), {.kind = "walls2"}},
        {message("bulletSpeedText", game::inst::kBulletSpeedText, 210),
         message("ammoText", game::inst::kAmmoText, 170)},
        exitAt(161.6, 284.9, 416.4, 377.5),
        heroAt(88.2, 275.9),
        hud(2),
        {{.kind = "bulletSpeedPickup", .name = {"sax"}, .x = 407.6, .y = 407.0},
         {.kind = "ammoPickup", .name = {"pavo"}, .x = 345.4, .y = 407.4}},
        hurtAndDeath(),
        {savegame()},
        coins({{226.3, 328.2}, {226.3, 305.5}, {225.8, 285.7}, {300.2, 393.1}, {275.4, 393.1}, {237.4, 372.9},
               {275.4, 370.8}, {275.4, 348.1}, {274.9, 328.2}, {179.8, 356.8}, {179.8, 385.7}, {154.0, 356.8},
               {154.0, 385.7}, {126.1, 356.8}, {126.1, 385.7}, {100.3, 356.8}, {100.3, 385.7}, {532.1, 350.6},
               {506.4, 350.6}, {478.4, 350.6}, {452.6, 350.6}}),
        {
            {.kind = "pressTrigger", .name = {"pressTrigger"}, .box = Box{313.3, 444.2, 162.4, 429.5}},
            {.kind = "press", .name = game::inst::kPress, .x = 348.6, .y = 307.6, .xscale = 55.6, .yscale = 70.7},
            {.kind = "carrierZ", .name = game::inst::kCarrierZ, .x = 247.2, .y = 61.0, .xscale = 90, .yscale = 90},
            {.kind = "carrierB", .name = game::inst::kCarrierB, .x = 283.4, .y = 173.7, .xscale = 85, .yscale = 85},
            {.kind = "carrierS",
             .name = game::inst::kCarrierS,
             .x = 87.8,
             .y = 56.2,
             .xscale = 90,
             .yscale = 90,
             .params = {{game::param::kSpeed, 4}, {game::param::kBound, 500}}},
        },
        edges(578.0),
        {
            {.kind = "thin", .name = game::inst::kBulletStop, .box = Box{346.6, 472.1, 286.1, 301.7}},
            ground({"zer"}),
            {.kind = "signFbi", .x = 505, .y = 385},
            {.kind = "backdrop2"},
        },
    })});

}  // namespace stages
