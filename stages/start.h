// The opening of every stage frame: the hero is held while a portal of light
// grows at his start point, the stage dims and the carriers stand still; then
// everything is let go at once and the mission banner slides in.
#pragma once

#include <string>
#include <vector>

#include "game/names.h"
#include "runtime/symbol.h"

namespace start {

// A number written on the main timeline or on a clip there (`gho1`,
// `s.speed`); a clip the frame does not hold takes nothing.
struct Write {
  game::Var<double> var;
  double value = 0;
  game::Inst on{nullptr};  // the clip that keeps it; none: the main timeline
};
void apply(const rt::Ref& root, const Write& w);

struct StartRow {
  int frame;                      // main-timeline frame of the stage
  bool delayed;                   // stage 7: the portal waits for `startDelay`
  std::vector<Write> restore;     // what the resume gives back
  std::vector<game::Inst> plays;  // clips the resume starts, after the writes
};

const std::vector<StartRow>& startRows();

// What the portal's freeze sets to 0 on the stages with carriers.
const std::vector<Write>& frozen();

// `abc` sits this far from the hero's start point.
inline constexpr double kPortalDx = 3, kPortalDy = -45;

// Frames of `star`: the resume runs six frames before its last frame, and
// the fade-out follows it over five frames (alphas of 255).
inline int starFrames(bool delayed) { return delayed ? 59 : 35; }
inline int resumeFrame(bool delayed) { return starFrames(delayed) - 6; }
inline constexpr double kDimAlpha = 128;
inline constexpr double kFadeAlphas[] = {82, 51, 31, 18, 3};

inline constexpr const char* kStartText = "Start The Mission ! With caution";
inline constexpr const char* kDoneText = "Mission Complete !  Will Done";

// Defines the symbols and places them on every stage frame but the flight.
void buildStart(rt::Library& lib);

}  // namespace start
