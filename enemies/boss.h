// What the final stage's boss shares with the clips that time it: the
// frames its parts and timers are built around.
#pragma once

namespace enemies::boss {

inline constexpr int kPauseFrames = 102;  // `pavog`: the attack pause, played once
inline constexpr int kPauseHalt = 2;      // halts the boss and hides its weak spot
inline constexpr int kPauseResume = 92;   // sends it on, beam off
inline constexpr int kSpotHidden = 33;    // the weak spot's last, empty frame
inline constexpr int kRotorRun = 2;       // the rotor's running loop starts here
inline constexpr int kRotorStrike = 84;   // and its strike loop here

}  // namespace enemies::boss
