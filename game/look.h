// Looks the game's drawings share.
#pragma once

namespace game {

// Hidden touch zones and holders are not quite invisible: 3 of 255.
inline constexpr double kHiddenAlpha = 100 * 3.0 / 255;

// An alpha given out of 255, as a percentage.
constexpr double alphaOf255(double a) { return a * 100.0 / 255.0; }

}  // namespace game
