// The screens outside play: intro, story, title, credits and game over, and
// the white fade that leads from a stage to the game-over screen.
#pragma once

#include "game/timeline.h"
#include "runtime/symbol.h"

namespace game {

// Linked sounds of these screens ("mdm" and "bang" belong to the title).
inline constexpr const char* kLandSound = "land";
inline constexpr const char* kChimeSound = "chime";
inline constexpr const char* kBangSound = "bang";
inline constexpr const char* kGameOverSound = "gameover";

void buildScreens(rt::Library& lib);

void buildIntro(rt::Library& lib);     // frame 1
void buildStory(rt::Library& lib);     // frame 2
void buildTitle(rt::Library& lib);     // frame 3
void buildCredits(rt::Library& lib);   // frame 19
void buildGameOver(rt::Library& lib);  // frame 20 and the fade on every stage

// Their root depths are the screen bands of game/timeline.h.

}  // namespace game
