// A line of text that crosses the stage from right to left with its sound:
// idle on frame 1, the sound on frame 2, gone beyond the left by the last.
#pragma once

#include <string>

#include "game/screens_button.h"
#include "runtime/symbol.h"

namespace stages {

inline constexpr int kSlideFrames = 54;

inline void slideClip(rt::Library& lib, const std::string& name, const std::string& text, const std::string& sound,
                      double fromX, double toX) {
  rt::Symbol& slide = lib.clip(name, kSlideFrames);
  slide.script(1, [](rt::Ref self) { self.stop(); });
  slide.script(2, [sound](rt::Ref self) { game::startSound(self, sound); });
  slide.place({.depth = 1,
               .symbol = text,
               .last = kSlideFrames,
               .keys = {{1, {.x = fromX}}, {2, {.x = fromX}}, {kSlideFrames, {.x = toX}}}});
}

}  // namespace stages
