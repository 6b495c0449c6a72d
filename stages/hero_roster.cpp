// Where the hero starts on each stage frame and what his update tests there.
#include "player/hero.h"

namespace hero {

const std::vector<HeroStart>& heroStarts() {
  using T = Touch;
  static const std::vector<HeroStart> rows = {
      {4, 88.2, 275.9, {T::Portal}, 17},  // stage 1's bullet has its own fixed speed
      {6, 88.2, 275.9, {T::Portal}, 0},
      {8, 130.2, 275.9, {T::Portal}, 0},
      {10, 197.2, 369.8, {T::Portal}, 0},
      {12, 58.2, 275.9, {T::Portal}, 0},
      {14, 88.2, 275.9, {T::Rocket}, 0},
      {17, 130.8, 154.1, {T::Portal, T::Sleep, T::Spring}, 0},
  };
  return rows;
}

}  // namespace hero
