// The screen table: what each frame of the main timeline does as it is
// entered (host commands, its root tick, the state it sets, its music, its
// own steps) and which of the shared furniture it shows.
#include <string>
#include <utility>
#include <vector>

#include "game/flow.h"
#include "game/game.h"
#include "game/names.h"
#include "game/screens_button.h"
#include "runtime/player.h"
#include "stages/flight.h"
#include "stages/stage_values.h"

namespace game {

namespace {

constexpr int kLoopForever = 65535;
constexpr const char* kMenuMusic = "Music03.swf";
constexpr const char* kPlayMusic = "Music02.swf";

// --- the steps screens take on entry, by name ----------------------------------

rt::Script loadMusic(const char* file) {
  return [file](rt::Ref root) { makeMusicHolder(root, file); };
}
rt::Script quality(const char* q) {
  return [q](rt::Ref root) { root.player().setQuality(q); };
}
void stopSounds(rt::Ref root) { root.player().stopAllSounds(); }
void hideHero(rt::Ref root) { find(root, inst::kHero).setVisible(false); }
void startValues(rt::Ref root) { stages::applyStartValues(root, root.currentFrame()); }

void titleMusic(rt::Ref root) {
  var::kTitleMusic.set(root, startSound(root, "mdm", 0, kLoopForever).object<rt::Sound>());
  find(root, inst::kOptions).setVisible(false);
}

// Stage 1 and stage 6 start the score carry afresh.
void freshStage(rt::Ref root) {
  find(root, inst::kClearBanner).gotoAndStop(1);
  game::prop::kText.set(find(root, inst::kScoreCarry), "0");
}
void hideShade(rt::Ref root) { find(root, inst::kShade).setVisible(false); }
// The HUD shows the carry only until it takes `sv` (quirk::kScoreCarryAppends).
void carryScore(rt::Ref root) {
  hudVar::kScore.set(find(root, inst::kHud), game::prop::kText.value(find(root, inst::kScoreCarry)));
}

// The interlude shows a copy of the score taken on entry.
void copyScore(rt::Ref root) { game::prop::kText.set(find(root, inst::kScoreCopy), var::kScore.value(root).str()); }
// Interludes 2 and 4 undo a shake the stage was left in.
void undoShake(rt::Ref root) {
  root.setX(0);
  root.setY(0);
}

// The smoke generator runs on one timer for the whole run, however often
// the flight is entered.
void startSmokeTimer(rt::Ref root) {
  if (var::kSmokeTimer.has(root)) return;
  int id = root.player().setInterval([](rt::Ref self) { callFunction(self, var::kMakeSmoke); }, root, 80);
  var::kSmokeTimer.set(root, id);
}
void showShip(rt::Ref root) { find(root, inst::kShip).setVisible(true); }
void refillLife(rt::Ref root) { find(root, inst::kLifeBar).gotoAndStop(1); }
void openLoadScreen(rt::Ref root) { defineSaveFunctions(root); }

using State = std::vector<std::pair<const char*, double>>;

// What stages 2 to 5 and 7 set as they start, between what a stage sets
// before and after it (the order of the writes shows nowhere).
State entering(State before, State after) {
  using namespace var;
  State s = std::move(before);
  const State common = {{kDeathArmed.name, 1},   {kDead.name, 0},        {kHeroHeld.name, 1},
                        {kAmmoEndArmed.name, 0}, {kShakeOut.name, 0},    {kShakeBack.name, 0},
                        {kArmed.name, 1},        {kFireAllowed.name, 2}, {kArmor.name, 0}};
  s.insert(s.end(), common.begin(), common.end());
  s.insert(s.end(), after.begin(), after.end());
  return s;
}

// An interlude after stage `level`: the score copied, the sounds stopped,
// and on some the stage's shake undone.
Screen interlude(int frame, int level, bool arms, bool undoesShake) {
  Screen s{
      .frame = frame, .tick = Tick::Interlude, .state = {{var::kCameFrom.name, 1}, {var::kLevelReached.name, level}}};
  if (arms) s.state.push_back({var::kArmed.name, 1});
  s.steps = {copyScore};
  if (undoesShake) s.steps.push_back(undoShake);
  s.steps.push_back(stopSounds);
  s.border = true;
  s.fade = 4;
  s.cursor = true;
  return s;
}

}  // namespace

// A variable a screen does not list keeps its value; nothing else here
// clears it. Steps run in the order written, after the state.
const std::vector<Screen>& screens() {
  using namespace var;
  static const std::vector<Screen> table = {
      {.frame = kIntro, .tick = Tick::Shaking, .state = {{kSmokeOn.name, 0}}, .shake = true},
      {.frame = kStory, .tick = Tick::Pointer, .steps = {loadMusic(kMenuMusic)}, .fade = 0.5, .cursor = true},
      {.frame = kTitle,
       .tick = Tick::Pointer,
       .state = {{kCameFrom.name, 3}, {kSmokeOn.name, 0}},
       .steps = {titleMusic, quality("MEDIUM")},
       .fade = 2,
       .cursor = true},
      {.frame = kStage1,
       .tick = Tick::StageA,
       .state = {{kCameFrom.name, 1},
                 {kScore.name, 0},
                 {kDeathArmed.name, 1},
                 {kDead.name, 0},
                 {kHeroHeld.name, 1},
                 {kShakeOut.name, 0},
                 {kShakeBack.name, 0},
                 {kArmed.name, 1},
                 {kFireAllowed.name, 2},
                 {kArmor.name, 0},
                 {kChaserHunts.name, 0},
                 {kPuffSerial.name, 0}},
       .music = "stageTheme",
       .steps = {hideShade, freshStage, startValues, hideHero},
       .shake = true},
      interlude(kInterlude1, 1, true, false),
      {.frame = kStage2,
       .tick = Tick::StageB,
       .state = entering({{kCameFrom.name, 1}}, {}),
       .music = "mdm",
       .steps = {carryScore, startValues, hideHero},
       .shake = true},
      interlude(kInterlude2, 2, true, true),
      {.frame = kStage3,
       .tick = Tick::StageB,
       .state = entering({{kCameFrom.name, 1}}, {{kChaserHunts.name, 0}}),
       .music = "stageTheme",
       .steps = {startValues, hideHero},
       .shake = true},
      interlude(kInterlude3, 3, true, false),
      {.frame = kStage4,
       .tick = Tick::StageB,
       .state = entering({{kCameFrom.name, 1}}, {}),
       .music = "mdm",
       .steps = {startValues, hideHero},
       .shake = true},
      // Interlude 4 alone leaves the weapon flag as it was (quirk::kInterludeFourKeepsWeaponFlag).
      interlude(kInterlude4, 4, false, true),
      {.frame = kStage5,
       .tick = Tick::StageC,
       .state = entering({{kCameFrom.name, 1}}, {}),
       .music = "stageTheme",
       .steps = {startValues, hideHero},
       .shake = true},
      interlude(kInterlude5, 5, true, false),
      {.frame = kStage6,
       .tick = Tick::StageA,
       .state = {{kCameFrom.name, 1},
                 {kDeathArmed.name, 1},
                 {kDead.name, 0},
                 {kHeroHeld.name, 1},
                 {kArmed.name, 1},
                 {kFireAllowed.name, 2},
                 {kArmor.name, 0},
                 {kChaserHunts.name, 0},
                 {kSmokeOn.name, 0}},
       .music = "stageTheme",
       .steps = {freshStage, startValues, hideHero},
       .shake = true},
      // The flight keeps the death flags of stage 6's first part.
      {.frame = kFlight,
       .tick = Tick::Spaceship,
       .state = {{kShakeOut.name, 0},
                 {kShakeBack.name, 0},
                 {kArmed.name, 1},
                 {kFireAllowed.name, 2},
                 {kArmor.name, 0},
                 {kSmokeOn.name, 1}},
       .music = "flightTheme",
       .steps = {startValues, loadMusic(kPlayMusic), quality("LOW"), showShip, stages::defineSmoke, startSmokeTimer,
                 refillLife},
       .shake = true},
      {.frame = kInterlude6,
       .tick = Tick::Interlude,
       .state = {{kCameFrom.name, 1}, {kLevelReached.name, 6}, {kArmed.name, 1}, {kSmokeOn.name, 0}},
       .steps = {copyScore, stopSounds},
       .border = true,
       .fade = 4,
       .cursor = true},
      {.frame = kStage7,
       .tick = Tick::StageB,
       .state = entering({}, {{kSmokeOn.name, 0}}),
       .steps = {quality("MEDIUM"), stopSounds, startValues, hideHero, loadMusic(kPlayMusic)},
       .shake = true},
      {.frame = kLoadScreen,
       .tick = Tick::Pointer,
       .state = {{kLoadedScore.name, 0}, {kArmed.name, 1}, {kFireAllowed.name, 2}},
       .steps = {openLoadScreen, quality("MEDIUM"), stopSounds, readRecords},
       .border = true,
       .fade = 4,
       .cursor = true},
      {.frame = kCredits,
       .tick = Tick::Pointer,
       .state = {{kSmokeOn.name, 0}},
       .steps = {stopSounds, loadMusic(kMenuMusic)},
       .border = true,
       .fade = 0.5,
       .cursor = true},
      // A ship wrecked in the flight would go on smoking over the game over.
      {.frame = kGameOver,
       .tick = Tick::Pointer,
       .state = {{kCameFrom.name, 3}, {kSmokeOn.name, 0}},
       .steps = {stopSounds},
       .border = true,
       .cursor = true},
  };
  return table;
}

void buildEntries(rt::Library& lib) {
  rt::Symbol& r = root(lib);
  // A stage's music belongs to the frame itself: it begins once the cycle
  // that entered the frame has run its scripts.
  for (const Screen& s : screens())
    if (s.music)
      r.script(s.frame, [linkage = std::string(s.music)](rt::Ref self) {
        auto sound = self.player().newSound();
        sound->attachSound(linkage);
        self.player().startWithFrame(sound, 0, kLoopForever);
      });
  for (const Screen& s : screens()) {
    r.script(s.frame, [&s](rt::Ref self) {
      rt::Player& p = self.player();
      if (s.frame == kIntro) p.fscommand("FSCommand:fullscreen", "true");
      // The game-over screen sends nothing to the host.
      if (s.frame != kGameOver) sendScreenCommands(self);
      self.setOnEnterFrame(rootTick(s.tick));
      for (auto& [name, v] : s.state) self.set(name, v);
      for (const rt::Script& step : s.steps) step(self);
    });
  }
}

}  // namespace game
