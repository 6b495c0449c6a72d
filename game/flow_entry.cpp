// What each screen does as the main timeline arrives on it: host commands,
// its root tick, the game state it sets, its music and its own extras.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "game/flow.h"
#include "game/game.h"
#include "game/screens_button.h"
#include "runtime/player.h"
#include "stages/stage_values.h"

namespace game {

namespace {

using Values = std::vector<std::pair<const char*, double>>;

struct Screen {
  int frame;
  Tick tick;
  Values state;  // the flow and play state this screen sets on entry
};

// The root state every screen sets when it is entered. A variable a screen
// does not list keeps its value; nothing else here clears it.
const Screen kScreens[] = {
    {1, Tick::Shaking, {{"trelpavo", 0}}},
    {2, Tick::Pointer, {}},
    {3, Tick::Pointer, {{"nok", 3}, {"trelpavo", 0}}},
    {4, Tick::StageA,
     {{"nok", 1}, {"sv", 0}, {"gog", 1}, {"margdead", 0}, {"poyan", 1}, {"tekan", 0}, {"tekan2", 0},
      {"amin", 1}, {"n4", 2}, {"yahoo", 0}, {"marg", 0}, {"i", 0}}},
    {5, Tick::Interlude, {{"nok", 1}, {"levelReached", 1}, {"amin", 1}}},
    {6, Tick::StageB,
     {{"nok", 1}, {"gog", 1}, {"margdead", 0}, {"poyan", 1}, {"moot", 0}, {"tekan", 0}, {"tekan2", 0},
      {"amin", 1}, {"n4", 2}, {"yahoo", 0}}},
    {7, Tick::Interlude, {{"nok", 1}, {"levelReached", 2}, {"amin", 1}}},
    {8, Tick::StageB,
     {{"nok", 1}, {"gog", 1}, {"margdead", 0}, {"poyan", 1}, {"moot", 0}, {"tekan", 0}, {"tekan2", 0},
      {"amin", 1}, {"n4", 2}, {"yahoo", 0}, {"marg", 0}}},
    {9, Tick::Interlude, {{"nok", 1}, {"levelReached", 3}, {"amin", 1}}},
    {10, Tick::StageB,
     {{"nok", 1}, {"gog", 1}, {"margdead", 0}, {"poyan", 1}, {"moot", 0}, {"tekan", 0}, {"tekan2", 0},
      {"amin", 1}, {"n4", 2}, {"yahoo", 0}}},
    // Interlude 4 alone leaves the weapon flag as it was.
    {11, Tick::Interlude, {{"nok", 1}, {"levelReached", 4}}},
    {12, Tick::StageC,
     {{"nok", 1}, {"gog", 1}, {"margdead", 0}, {"poyan", 1}, {"moot", 0}, {"tekan", 0}, {"tekan2", 0},
      {"amin", 1}, {"n4", 2}, {"yahoo", 0}}},
    {13, Tick::Interlude, {{"nok", 1}, {"levelReached", 5}, {"amin", 1}}},
    {14, Tick::StageA,
     {{"nok", 1}, {"gog", 1}, {"margdead", 0}, {"poyan", 1}, {"amin", 1}, {"n4", 2}, {"yahoo", 0},
      {"marg", 0}, {"trelpavo", 0}}},
    // The flight keeps the death flags of stage 6's first part.
    {15, Tick::Spaceship, {{"tekan", 0}, {"tekan2", 0}, {"amin", 1}, {"n4", 2}, {"yahoo", 0}, {"trelpavo", 1}}},
    {16, Tick::Interlude, {{"nok", 1}, {"levelReached", 6}, {"amin", 1}, {"trelpavo", 0}}},
    {17, Tick::StageB,
     {{"gog", 1}, {"margdead", 0}, {"poyan", 1}, {"moot", 0}, {"tekan", 0}, {"tekan2", 0}, {"amin", 1},
      {"n4", 2}, {"yahoo", 0}, {"trelpavo", 0}}},
    {18, Tick::Pointer, {{"niknik", 0}, {"amin", 1}, {"n4", 2}}},
    {19, Tick::Pointer, {{"trelpavo", 0}}},
    {20, Tick::Pointer, {{"nok", 3}}},
};

// Looped music that a stage frame starts as it is entered.
struct FrameMusic {
  int frame;
  const char* linkage;
};
const FrameMusic kFrameMusic[] = {
    {4, "stageTheme"}, {6, "mdm"},  {8, "stageTheme"},   {10, "mdm"},
    {12, "stageTheme"}, {14, "stageTheme"}, {15, "flightTheme"},
};
constexpr int kLoopForever = 65535;

bool isInterlude(int f) { return f == 5 || f == 7 || f == 9 || f == 11 || f == 13 || f == 16; }

void setState(const rt::Ref& root, const Values& vs) {
  for (auto& [name, v] : vs) root.set(name, v);
}

void hideHero(const rt::Ref& root) { root.find("circle").setVisible(false); }

// The smoke generator runs on one timer for the whole run, however often
// the flight is entered.
void startSmokeTimer(const rt::Ref& root) {
  if (root.has("smokeTimer")) return;
  int id = root.player().setInterval([](rt::Ref self) { callFunction(self, "create"); }, root, 80);
  root.set("smokeTimer", id);
}

// What a screen does beyond the common steps, in the order it does it.
void screenExtras(const rt::Ref& root, int frame) {
  rt::Player& p = root.player();
  if (isInterlude(frame)) {
    root.find("sasa").set("text", root.get("sv").str());
    // Interludes 2 and 4 undo a shake the stage was left in.
    if (frame == 7 || frame == 11) {
      root.setX(0);
      root.setY(0);
    }
    p.stopAllSounds();
    return;
  }
  switch (frame) {
    case 2: makeMusicHolder(root, "Music03.swf"); break;
    case 3:
      root.set("mySound", startSound(root, "mdm", 0, kLoopForever));
      root.find("sounder").setVisible(false);
      p.setQuality("MEDIUM");
      break;
    case 4:
    case 14:
      if (frame == 4) root.find("shado").setVisible(false);
      root.find("al").gotoAndStop(1);
      root.find("savegame.trel").set("text", "0");
      stages::applyStartValues(root, frame);
      hideHero(root);
      break;
    case 6:
      root.find("men").set("score", root.find("savegame.trel").get("text"));
      stages::applyStartValues(root, frame);
      hideHero(root);
      break;
    case 8:
    case 10:
    case 12:
      stages::applyStartValues(root, frame);
      hideHero(root);
      break;
    case 15:
      stages::applyStartValues(root, frame);
      makeMusicHolder(root, "Music02.swf");
      p.setQuality("LOW");
      root.find("spaceship").setVisible(true);
      startSmokeTimer(root);
      root.find("men.sosmar").gotoAndStop(1);
      break;
    case 17:
      p.setQuality("MEDIUM");
      p.stopAllSounds();
      stages::applyStartValues(root, frame);
      hideHero(root);
      makeMusicHolder(root, "Music02.swf");
      break;
    case 18:
      defineSaveFunctions(root);
      p.setQuality("MEDIUM");
      p.stopAllSounds();
      readRecords(root);
      break;
    case 19:
      p.stopAllSounds();
      makeMusicHolder(root, "Music03.swf");
      break;
    case 20: p.stopAllSounds(); break;
    default: break;
  }
}

}  // namespace

void buildEntries(rt::Library& lib) {
  rt::Symbol& r = root(lib);
  // A stage's music belongs to the frame itself and starts as it is
  // entered, ahead of the entry script.
  for (const FrameMusic& m : kFrameMusic)
    r.script(m.frame, [linkage = std::string(m.linkage)](rt::Ref self) { startSound(self, linkage, 0, kLoopForever); });
  for (const Screen& s : kScreens) {
    r.script(s.frame, [&s](rt::Ref self) {
      rt::Player& p = self.player();
      if (s.frame == 1) p.fscommand("FSCommand:fullscreen", "true");
      // The game-over screen sends nothing to the host.
      if (s.frame != 20) sendScreenCommands(self);
      self.setOnEnterFrame(rootTick(s.tick));
      setState(self, s.state);
      screenExtras(self, s.frame);
    });
  }
}

}  // namespace game
