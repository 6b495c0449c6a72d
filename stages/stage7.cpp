// Stage 7, the final stage: the spring pad `vax` throws the hero over the
// barrier `ohyes` and opens it; the helicopter and the portal lead out.
#include "game/timeline.h"
#include "stages/rows.h"

namespace stages {

namespace {

// The parked helicopter and the night over the stage, the watch for the
// victory, and the ending: the frog, the line it walks to and the fade to the
// credits.
std::vector<Row> nightAndEnding() {
  return {
      {.kind = "endingFade", .name = game::inst::kEndingFade},
      {.kind = "endLine", .name = game::inst::kEndLine, .box = Box{569, 630, 0, 450}},
      {.kind = "ending", .name = game::inst::kEnding, .x = 390, .y = 410},
      {.kind = "winWatch", .name = game::inst::kWinWatch, .x = 80, .y = 568},
      {.kind = "night", .name = game::inst::kDark},
      {.kind = "parkedHelicopter", .name = game::inst::kParkedHelicopter, .box = Box{77, 227, 284, 418}},
  };
}

}  // namespace

GAME_ROSTER(game::Roster{
    game::kStage7,
    join({
        nightAndEnding(),
        {glare(), {.kind = "walls7"}},
        {message("jumpText", game::inst::kJumpText, 250), message("bulletSpeedText", game::inst::kBulletSpeedText, 210),
         message("healthText", game::inst::kHealthText, 230)},
        exitAt(36.0, 314.0, 467.4, 295.2, true),
        heroAt(130.8, 154.1),
        hud(7),
        {{.kind = "jumpPickup", .name = {"juuu"}, .x = 184.2, .y = 413.2},
         {.kind = "bulletSpeedPickup", .name = {"sax"}, .x = 426.1, .y = 409.4},
         {.kind = "healthPickup", .name = game::inst::kHealthPickup, .x = 12.6, .y = 361.6}},
        hurtAndDeath(),
        // The boss, the clips that time it, its escorts, its blast and its wreck,
        // and the take-off that sends it off. The escorts and the blast take the
        // coordinate that follows the hero or the boss when they are sent.
        {
            {.kind = "takeOff", .name = game::inst::kTakeOff, .x = 152, .y = 351},
            {.kind = "bossWreck", .name = game::inst::kBossWreck, .x = 275, .y = 124.9},
            {.kind = "groundBlast", .name = game::inst::kGroundBlast, .x = 275, .y = 427},
            {.kind = "escortBottom", .name = game::inst::kEscortBottom, .x = 275},
            {.kind = "escortRight", .name = game::inst::kEscortRight, .y = 300},
            {.kind = "escortTop", .name = game::inst::kEscortTop, .x = 275},
            {.kind = "escortTimer", .name = game::inst::kEscortTimer, .x = -200, .y = 560},
            {.kind = "attackPause", .name = game::inst::kAttackPause, .x = -160, .y = 560},
            {.kind = "bossHold", .name = game::inst::kBossHold, .x = -120, .y = 560},
            {.kind = "boss", .name = game::inst::kBoss, .x = 664.5, .y = 124.9, .xscale = 55.2, .yscale = 56.1},
        },
        // The frog holders wait hidden at their fixed heights; the boss puts
        // each at its own x as it lets the frog go.
        {
            {.kind = "frogHolder8", .name = game::inst::kFrogHolders[7], .x = 275, .y = 236.2},
            {.kind = "frogHolder7", .name = game::inst::kFrogHolders[6], .x = 275, .y = 225.2},
            {.kind = "frogHolder6", .name = game::inst::kFrogHolders[5], .x = 275, .y = 198.2},
            {.kind = "frogHolder5", .name = game::inst::kFrogHolders[4], .x = 275, .y = 182.7},
            {.kind = "frogHolder4", .name = game::inst::kFrogHolders[3], .x = 275, .y = 177.9},
            {.kind = "frogHolder3", .name = game::inst::kFrogHolders[2], .x = 275, .y = 166.9},
            {.kind = "frogHolder2", .name = game::inst::kFrogHolders[1], .x = 275, .y = 140.0},
            {.kind = "frogHolder1", .name = game::inst::kFrogHolders[0], .x = 275, .y = 124.5},
        },
        {{.kind = "barrier",
          .name = game::inst::kBarrier,
          .box = Box{185.2, 233.2, -87.0, 631.2},
          .params = {{game::param::kPush, -17}}}},
        edges(578.0),
        {
            {.kind = "spring", .name = game::inst::kSpringPad, .box = Box{18.1, 220.1, 342.6, 417.6}},
            ground(),
            {.kind = "backdrop7"},
        },
    })});

}  // namespace stages
