// Pieces of the screen flow that several game files share: named functions
// kept on a clip, the music holder, and the builders of game/flow*.cpp.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/names.h"
#include "runtime/clip.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

namespace game {

// Stores fn under its name on the clip; calling it later runs fn with that
// clip as its self.
void defineFunction(const rt::Ref& on, Var<Function> name, rt::Script fn);
// Calls the function stored under that name; a missing one does nothing.
// True when something ran.
bool callFunction(const rt::Ref& on, Var<Function> name);

// Makes a fresh `mcu` at depth 10 of the main timeline (replacing the last
// one), far off stage at 6 %, and loads the external music file into it.
void makeMusicHolder(const rt::Ref& root, const std::string& file);

// Host commands every screen but the game-over one sends on entry.
void sendScreenCommands(const rt::Ref& root);

// Builders, run by buildFlow in this order.
void buildFurniture(rt::Library& lib);   // game/furniture.cpp
void buildInterludes(rt::Library& lib);  // game/interlude.cpp
void buildEntries(rt::Library& lib);     // game/flow_entry.cpp

// Root tick variants (game/flow_tick.cpp).
enum class Tick { Shaking, Pointer, Interlude, StageA, StageB, StageC, Spaceship };
rt::Script rootTick(Tick variant);

// One row of the screen table (game/flow_entry.cpp): everything a frame of
// the main timeline does as it is entered, and the furniture it shows.
struct Screen {
  int frame;
  Tick tick;
  std::vector<std::pair<const char*, double>> state;  // root variables set on entry
  const char* music = nullptr;                        // looped sound started as the frame is entered
  std::vector<rt::Script> steps;                      // its own steps, after the state, in order
  bool border = false;                                // the screen border
  double fade = 0;                                    // fades in from black, losing this much opacity a frame
  bool cursor = false;                                // the game's own pointer
  bool shake = false;                                 // a fresh shake clip
};
// Every frame, in order.
const std::vector<Screen>& screens();

// Save records (game/records.cpp): defines `savei` and `saveii` on the main
// timeline and reads both records into the load screen's hidden fields.
void defineSaveFunctions(const rt::Ref& root);
void readRecords(const rt::Ref& root);

}  // namespace game
