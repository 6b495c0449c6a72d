// Stage 3: the ground and the thin platform `nn`, which acts on the hero
// before his own update.
#include "game/timeline.h"
#include "stages/rows.h"

namespace stages {

// Registers the roster for game::kStage3 as one flat list: join strings the groups together in the
// order written, from glare and walls first to ground and backdrop last. The rows hold placement,
// not behaviour, which each kind supplies. Positions depend on each other: the two jets sit at x
// 235.2 and 312.9, inside the platform's span of 212.6 to 338.0, and just below its lower edge at
// 310.6, so moving the box means moving them too. The stage opening looks up the hero's row here
// to place its portal, so changing his start moves the portal as well. The carrier rows give no
// speeds; the drift values are set at load and again when the opening ends.
GAME_ROSTER(game::Roster{
    game::kStage3,
    join({
        {glare(), {.kind = "walls3"}},
        {message("healthText", game::inst::kHealthText, 230), message("ammoText", game::inst::kAmmoText, 170),
         message("moveSpeedText", game::inst::kMoveSpeedText, 190), message("armorText", game::inst::kArmorText, 150)},
        exitAt(26.6, 373.6, 160.7, 360.1),
        heroAt(130.2, 275.9),
        hud(3),
        {{.kind = "healthPickup", .name = game::inst::kHealthPickup, .x = 511.4, .y = 412.3},
         {.kind = "ammoPickupArmed", .name = {"pavo5"}, .x = 382.9, .y = 411.1},
         {.kind = "moveSpeedPickup", .name = {"pavo"}, .x = 341.9, .y = 414.9},
         {.kind = "armorPickup", .name = {"zede"}, .x = 2.0, .y = 372.1},
         {.kind = "shield", .name = game::inst::kShield, .yscale = 75.6}},
        hurtAndDeath(),
        coins({{389.4, 354.6}, {389.4, 323.5}, {456.8, 301.9}, {456.8, 373.6}, {473.5, 360.1},
               {472.8, 317.9}, {489.5, 338.6}, {468.0, 338.6}, {446.4, 338.6}, {425.3, 338.6},
               {405.4, 338.6}, {267.1, 361.1}, {267.1, 398.1}, {283.1, 382.1}, {249.2, 340.6},
               {285.6, 340.1}, {226.8, 361.1}, {306.7, 361.1}, {251.2, 382.1}, {266.1, 322.5}}),
        {
            // Turned over, they hang from the platform's underside.
            {.kind = "jet2", .name = {"spol2"}, .x = 312.9, .y = 319.6, .xscale = 53, .yscale = 64, .rotation = 180},
            {.kind = "jet1", .name = {"spol"}, .x = 235.2, .y = 318.2, .xscale = 53, .yscale = 64, .rotation = 180},
            {.kind = "chaser", .name = game::inst::kChaser, .x = 512.6, .y = 177.9, .xscale = 54.7, .yscale = 60.5},
            {.kind = "spinTimer", .name = {"spinTimer"}, .x = -15.7, .y = 483.6},
            {.kind = "spinControl", .name = {"spinControl"}, .x = -33.8, .y = 480.2},
            {.kind = "carrierB", .name = game::inst::kCarrierBQ, .x = 96.4, .y = 107.6, .xscale = 85, .yscale = 85},
            {.kind = "carrierA", .name = game::inst::kCarrierA, .x = 329.9, .y = 150.3, .xscale = 75, .yscale = 75},
        },
        edges(578.0),
        {
            // Acts on his previous move (quirk::kEarlyBlocks).
            {.kind = "thin",
             .name = game::inst::kBulletStop,
             .box = Box{212.6, 338.0, 295.0, 310.6},
             .phase = game::Phase::BeforeHero},
            ground(),
            {.kind = "backdrop3"},
        },
    })});

}  // namespace stages
