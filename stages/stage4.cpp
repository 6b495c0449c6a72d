// Stage 4: two thin platforms, the right one with pushers under both ends,
// and a nearer right edge.
#include "game/timeline.h"
#include "stages/rows.h"

namespace stages {

// Registers the roster for game::kStage4, joining its groups from the glare down to the backdrop.
// The right platform and its pushers must move together: the pushers start at y 383.5, exactly
// where the platform's box ends, and cover x 349.5 to 397.5 and 427.6 to 475.6, leaving a gap of
// 30.1 between them. Their push values have opposite signs, -17 on the left and 17 on the right,
// so each drives outward, away from that gap. The speed of 2 on the carrierS row does not last,
// because the stage opening sets that carrier's step to 3 when it resumes play. The same resume
// also starts the cannon barrel. The left platform is the one named kBulletStop.
GAME_ROSTER(game::Roster{
    game::kStage4,
    join({
        {glare(), {.kind = "walls4"}},
        {message("bulletSpeedText", game::inst::kBulletSpeedTextAlt, 210),
         message("moveSpeedText", game::inst::kMoveSpeedTextAlt, 190), message("ammoText", game::inst::kAmmoText, 170),
         message("healthText", game::inst::kHealthText, 230)},
        exitAt(519.6, 278.1, 69.5, 256.4),
        heroAt(197.2, 369.8),
        hud(4),
        {{.kind = "bulletSpeedPickupAlt", .name = {"ml"}, .x = 357.9, .y = 345.9},
         {.kind = "moveSpeedPickupBare", .name = {"pavox"}, .x = 449.1, .y = 359.4},
         {.kind = "ammoPickup", .name = {"pavo"}, .x = 84.8, .y = 405.4},
         {.kind = "healthPickup", .name = game::inst::kHealthPickup, .x = 30.4, .y = 292.6}},
        hurtAndDeath(),
        coins({{153.3, 363.6},
               {133.3, 385.0},
               {133.3, 363.6},
               {133.3, 342.7},
               {477.8, 318.7},
               {429.8, 290.4},
               {445.8, 278.1},
               {459.6, 294.2},
               {453.8, 313.4},
               {432.3, 317.7},
               {411.6, 311.1},
               {394.0, 296.9},
               {395.6, 274.4},
               {411.6, 262.4}}),
        {
            {.kind = "drop", .name = game::inst::kCannonDrop, .x = 266.0, .y = -72.9, .xscale = 87.0, .yscale = 82.5},
            {.kind = "muzzleBlast", .name = game::inst::kCannonBlast, .x = 124.7, .y = 243.6},
            {.kind = "shell", .name = game::inst::kCannonShell, .x = 156.4, .y = 259.0},
            {.kind = "cannon", .name = game::inst::kCannon, .x = 110.2, .y = 251.2},
            {.kind = "spinTimer", .name = {"spinTimer"}, .x = -15.7, .y = 483.6},
            {.kind = "spinControl", .name = {"spinControl"}, .x = -33.8, .y = 480.2},
            {.kind = "carrierB", .name = game::inst::kCarrierBQ, .x = 67.2, .y = 74.6, .xscale = 85, .yscale = 85},
            {.kind = "carrierS",
             .name = game::inst::kCarrierS,
             .x = 236.4,
             .y = 213.2,
             .xscale = 66,
             .yscale = 66,
             .params = {{game::param::kSpeed, 2}, {game::param::kBound, 520}}},
            {.kind = "carrierA", .name = game::inst::kCarrierA, .x = 328.3, .y = 69.2, .xscale = 75, .yscale = 75},
        },
        {
            {.kind = "pusher", .box = Box{427.6, 475.6, 383.5, 435.4}, .params = {{game::param::kPush, 17}}},
            {.kind = "pusher", .box = Box{349.5, 397.5, 383.5, 435.4}, .params = {{game::param::kPush, -17}}},
        },
        edges(554.5),
        {
            {.kind = "thin", .box = Box{349.5, 475.0, 367.9, 383.5}},
            ground(),
            {.kind = "thin", .name = game::inst::kBulletStop, .box = Box{18.0, 143.5, 312.9, 328.6}},
            {.kind = "backdrop4"},
        },
    })});

}  // namespace stages
