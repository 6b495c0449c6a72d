// Stage 5: the ground and the thin platform `nn`.
#include "game/timeline.h"
#include "stages/rows.h"

namespace stages {

// Registers the roster for game::kStage5, joining its groups from the glare down to the backdrop.
// The 28 coins are split over several calls because the extra argument applies to a whole call:
// the two groups of four pass kCoinRightAbove or kCoinLeftAbove, and the rest use the default. A
// coin moved between those groups therefore needs its coordinates reworked, not just its line
// moved. The holdTimer, spinTimer and spinControl rows have negative x, left of the stage, where
// the clips do their work out of view. The carrierS row asks for speed 2 with a bound of 550, but
// the opening sets its step to 3 once play resumes. The opening also reads the hero's row to
// position the portal.
GAME_ROSTER(game::Roster{
    game::kStage5,
    join({
        {glare(), {.kind = "walls5"}},
        {{.kind = "holdGlare", .name = game::inst::kHoldGlare},
         message("holdTimeText", game::inst::kHoldTimeText, 130),
         message("healthText", game::inst::kHealthText, 230),
         message("bulletSpeedText", game::inst::kBulletSpeedText, 210),
         message("ammoText", game::inst::kAmmoText, 170),
         message("moveSpeedText", game::inst::kMoveSpeedText, 190)},
        exitAt(275.9, 379.1, 471.3, 272.4),
        heroAt(58.2, 275.9),
        hud(5),
        {{.kind = "holdTimer", .name = game::inst::kHoldTimer, .x = -40, .y = 500},
         {.kind = "holdTimePickup", .name = {"pavoxx"}, .x = 286.1, .y = 415.1},
         {.kind = "healthPickup", .name = game::inst::kHealthPickup, .x = 517.4, .y = 412.8},
         {.kind = "bulletSpeedPickup", .name = {"sax"}, .x = 369.2, .y = 391.9},
         {.kind = "ammoPickup", .name = {"telo"}, .x = 98.0, .y = 413.9},
         {.kind = "moveSpeedPickup", .name = {"pavo"}, .x = 448.1, .y = 412.6}},
        hurtAndDeath(false),
        {{.kind = "lightning"}},
        coins({{435.4, 371.6}, {425.5, 353.1}, {461.8, 369.5}, {457.3, 349.4}, {442.8, 335.5}, {425.5, 323.6}}),
        // Eight coins turned round their origins.
        coins({{213.9, 345.9}, {189.9, 349.4}, {167.3, 346.1}, {167.2, 324.6}}, kCoinRightAbove),
        coins({{146.8, 319.9}, {156.5, 342.2}, {159.2, 364.9}, {138.4, 370.6}}, kCoinLeftAbove),
        coins({{90.7, 374.5}, {87.2, 350.4}, {69.0, 327.9}, {90.7, 327.9}, {112.2, 327.9}}),
        coins({{484.3, 373.2}, {484.3, 351.5}, {479.9, 331.4}, {465.4, 317.5}}),
        coins({{448.1, 305.6}, {426.8, 301.4}, {406.4, 307.4}, {389.4, 319.4}, {376.2, 335.4}}),
        {
            {.kind = "beamTurret", .name = game::inst::kBeamTurret, .x = 499.8, .y = 51.5},
            {.kind = "spinTimer", .name = {"spinTimer"}, .x = -15.7, .y = 483.6},
            {.kind = "spinControl", .name = {"spinControl"}, .x = -33.8, .y = 480.2},
            {.kind = "carrierS",
             .name = game::inst::kCarrierS,
             .x = 154.2,
             .y = 170.3,
             .xscale = 66,
             .yscale = 66,
             .params = {{game::param::kSpeed, 2}, {game::param::kBound, 550}}},
            {.kind = "carrierB", .name = game::inst::kCarrierBQ, .x = 28.9, .y = 41.0, .xscale = 85, .yscale = 85},
            {.kind = "carrierA", .name = game::inst::kCarrierA, .x = 313.8, .y = 114.5, .xscale = 75, .yscale = 75},
        },
        edges(578.0),
        {
            {.kind = "thin", .name = game::inst::kBulletStop, .box = Box{219.0, 344.5, 301.9, 317.5}},
            ground(),
            {.kind = "backdrop5"},
        },
    })});

}  // namespace stages
