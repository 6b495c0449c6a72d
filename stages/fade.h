// The fade to black of every way out of a stage on foot: idle on frame 1,
// darkening on frames 2 to 9, opaque on 10 and 11. Each fade adds the
// scripts of its own ending: which frame comes next and when the sounds stop.
#pragma once

#include <string>
#include <vector>

#include "game/look.h"
#include "runtime/clip.h"
#include "runtime/symbol.h"

namespace stages {

inline constexpr int kFadeFrames = 11;
// Alphas (of 255) on frames 2 to 9.
inline constexpr double kDarkening[] = {18, 36, 67, 118, 159, 192, 217, 238};

// Defines the clip `name`, and its black once, whichever fade comes first.
inline rt::Symbol& fadeClip(rt::Library& lib, const std::string& name) {
  constexpr const char* kBlack = "stage.art.fadeBlack";
  if (!lib.find(kBlack)) lib.drawing(kBlack, "start/dim");
  rt::Symbol& f = lib.clip(name, kFadeFrames);
  f.script(1, [](rt::Ref self) { self.stop(); });
  auto black = [](double of255) { return rt::Transform{.alpha = game::alphaOf255(of255)}; };
  std::vector<rt::Keyframe> keys;
  int at = 2;
  for (double a : kDarkening) keys.push_back({at++, black(a)});
  for (; at <= kFadeFrames; ++at) keys.push_back({at, black(255)});
  f.place({.depth = 1, .name = "cover", .symbol = kBlack, .first = 2, .last = kFadeFrames, .keys = std::move(keys)});
  return f;
}

}  // namespace stages
