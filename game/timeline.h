// The main timeline at a glance: what each of its twenty frames holds, which
// frames are stages and interludes, and the bands of root depths every
// subsystem places its clips in.
#pragma once

#include <algorithm>
#include <array>

namespace game {

// Frames of the main timeline.
enum Frame : int {
  kIntro = 1,
  kStory = 2,
  kTitle = 3,  // "menu"
  kStage1 = 4,
  kInterlude1 = 5,  // "l_1"
  kStage2 = 6,
  kInterlude2 = 7,
  kStage3 = 8,
  kInterlude3 = 9,
  kStage4 = 10,
  kInterlude4 = 11,
  kStage5 = 12,
  kInterlude5 = 13,
  kStage6 = 14,      // on foot, up to the rocket
  kFlight = 15,      // stage 6 aboard the spaceship
  kInterlude6 = 16,  // "l_6"
  kStage7 = 17,
  kLoadScreen = 18,  // "sar"
  kCredits = 19,     // "payan"
  kGameOver = 20,    // "games"
};
inline constexpr int kRootFrames = 20;

// Stages the hero walks, in the order they are played.
inline constexpr std::array<int, 7> kFootStages = {kStage1, kStage2, kStage3, kStage4, kStage5, kStage6, kStage7};
// Every stage frame, the flight included.
inline constexpr std::array<int, 8> kStageFrames = {kStage1, kStage2, kStage3, kStage4,
                                                    kStage5, kStage6, kFlight, kStage7};
inline constexpr std::array<int, 6> kInterludes = {kInterlude1, kInterlude2, kInterlude3,
                                                   kInterlude4, kInterlude5, kInterlude6};

template <size_t N>
constexpr bool contains(const std::array<int, N>& list, int frame) {
  return std::find(list.begin(), list.end(), frame) != list.end();
}
constexpr bool isStageFrame(int frame) { return contains(kStageFrames, frame); }
constexpr bool isFootStage(int frame) { return contains(kFootStages, frame); }
constexpr bool isInterlude(int frame) { return contains(kInterludes, frame); }

// The frame of stage n (1 to 7, on foot); 0 for any other n.
constexpr int footStageFrame(int n) { return n >= 1 && n <= 7 ? kFootStages[size_t(n - 1)] : 0; }

// Root depths, bottom to top. Depth decides both what is drawn over what
// and, on a stage, the order of the per-frame handlers (from the top down),
// so the stage bands are laid out by the phase they run in; see game/kind.h.
namespace layer {
inline constexpr int kMusicHolder = 10;  // `mcu`, remade by each music load
// The screens outside play (a frame holds one screen, so they share).
inline constexpr int kScreenBackground = 100;
inline constexpr int kScreenContent = 110;
inline constexpr int kScreenButtons = 200;
inline constexpr int kScreenPanel = 300;
inline constexpr int kScreenCover = 390;
// A stage's own objects, 400 to 699: bands per phase in game/kind.h.
inline constexpr int kStageFirst = 400;
inline constexpr int kStageLast = 699;
// The stage opening over the stage: dim, portal, banner, delay clip.
inline constexpr int kStartDim = 720;
inline constexpr int kStartPortal = 730;
inline constexpr int kStartBanner = 760;
inline constexpr int kStartDelay = 790;
// The flight's smoke puffs are made by script, so they draw over every clip
// the frame places whatever their depth; they take these depths in turn,
// clear of the other clips scripts make, and enough of them that a depth
// comes round again long after its last puff has gone.
inline constexpr int kSmokeFirst = 800;
inline constexpr int kSmokeDepths = 99;
// The white fade to the game-over screen: it must cover the hero, the HUD
// and everything else a stage holds.
inline constexpr int kGameOverFade = 899;
// Furniture that many screens share; the mask stays on top of everything.
inline constexpr int kShake = 900;
inline constexpr int kQualityKey = 905;
inline constexpr int kBorder = 920;
inline constexpr int kFadeCover = 950;
inline constexpr int kCursor = 990;
inline constexpr int kStageMask = 999;
}  // namespace layer

}  // namespace game
