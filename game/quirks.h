// The oddities of the game that are kept on purpose. Each looks like a slip
// and is not one: saves, scripts and the whole-game replay rely on it. Each
// entry says why it stays and which test or scenario pins it; the code
// that keeps it names it as `quirk::kName` in a comment at the place, and
// tests/game_quirks_test.cpp holds the three together.
#pragma once

namespace game::quirk {

struct Quirk {
  const char* name;      // as the code names it: quirk::<name>
  const char* reason;    // why it stays
  const char* pinnedBy;  // a test (Suite.Name) or a scenario (scenarios/<file>)
};

inline constexpr Quirk kInterludeFourKeepsWeaponFlag{
    "kInterludeFourKeepsWeaponFlag",
    "every interlude but the fourth arms the weapon again; after it `amin` stays as the stage left it",
    "FlowEntry.EveryInterludeButTheFourthArmsTheWeapon"};

inline constexpr Quirk kScoreCarryAppends{
    "kScoreCarryAppends",
    "the hidden carry `savegame.trel` is a text, so each coin appends a 1; stage 2 shows it in the HUD "
    "only until the HUD takes `sv` over it",
    "Hud.TheHiddenCarryAppendsAndStageTwoShowsTheScore"};

inline constexpr Quirk kLoadedScoreStaysText{
    "kLoadedScoreStaysText",
    "a loaded score stays the record's text; the next coin reads it as a number and counts on from it",
    "Records.SaveInOneRunLoadsInTheNext"};

inline constexpr Quirk kResumeSetsSSpeedThree{
    "kResumeSetsSSpeedThree",
    "the start's resume gives `s` a speed of 3 on every stage, whatever its own load set (4 on stage 2, "
    "2 on stages 4 and 5), and stage 5's `gho1` 4 where its entry gave 3.5",
    "Timing.CarriersDriftThroughTheStartsFreezeAndRestore"};

inline constexpr Quirk kSensorSensesOnFrameOne{
    "kSensorSensesOnFrameOne",
    "the boss's sensor tests only on its frame 1, so standing under the halted boss never stretches the "
    "pause and the bottom pass never halts it",
    "Boss.AttackPause"};

inline constexpr Quirk kDeadFrogDrifts{
    "kDeadFrogDrifts",
    "a dead frog is an empty clip that keeps drifting: nothing can hit or bounce it, and a later "
    "release of a final-stage holder places a fresh one",
    "Frogs.ADeadFrogIsEmptyAndCroaks"};

inline constexpr Quirk kStandSnapBobs{
    "kStandSnapBobs",
    "a snap in the stand pose leaves him above the block, so he drops and is landed again: a three-frame "
    "bob until he walks or jumps",
    "HeroBlocks.StandPoseSnapBobs"};

inline constexpr Quirk kEarlyBlocks{
    "kEarlyBlocks",
    "stage 3's platform and the final stage's spring pad run before the hero and so act on his previous "
    "move, landing him a frame later",
    "HeroBlocks.EarlyBlockActsOnThePreviousMove"};

inline constexpr Quirk kFormationStripEndsFlight{
    "kFormationStripEndsFlight",
    "the formation's invisible leading strip carries its box, so the flight ends on time however many of "
    "its frogs were broken",
    "FlightFormation.ReleasedByTheCourseTheFlightEndsOnTime"};

inline constexpr Quirk kAll[] = {
    kInterludeFourKeepsWeaponFlag, kScoreCarryAppends, kLoadedScoreStaysText, kResumeSetsSSpeedThree,
    kSensorSensesOnFrameOne,       kDeadFrogDrifts,    kStandSnapBobs,        kEarlyBlocks,
    kFormationStripEndsFlight};

}  // namespace game::quirk
