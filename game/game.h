// The whole game as a library of clip symbols for the runtime.
#pragma once

#include <string>

#include "game/timeline.h"
#include "runtime/symbol.h"

namespace game {

// Name of the main timeline's symbol.
inline constexpr const char* kRoot = "_root";

// Defines every symbol of the game, the main timeline included.
void build(rt::Library& lib);

// Each subsystem adds its symbols and its share of the main timeline.
void buildFlow(rt::Library& lib);     // game/
void buildScreens(rt::Library& lib);  // game/: intro, story, title, end screens
void buildStages(rt::Library& lib);   // stages/: the stage opening
// The objects of every stage come from the kinds and rosters: game/kind.h.

// The main timeline symbol, for the subsystems to add to.
rt::Symbol& root(rt::Library& lib);

}  // namespace game
