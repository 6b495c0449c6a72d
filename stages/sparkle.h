// The sparkle: a small star shown on frames 1 to 13, turning 2 degrees a
// frame; empty and stopped on 14. Coins and the exit key both leave three.
#pragma once

#include "game/motion.h"
#include "runtime/clip.h"
#include "runtime/symbol.h"

namespace stages {

inline constexpr const char* kSparkle = "stage.sparkle";

// Defines it once, whichever kind's build comes first.
inline void buildSparkle(rt::Library& lib) {
  if (lib.find(kSparkle)) return;
  lib.drawing("stage.art.sparkle", "stage/sparkle");
  rt::Symbol& sparkle = lib.clip(kSparkle, 14);
  sparkle.script(14, [](rt::Ref self) { self.stop(); });
  // Drawings run no handlers, so the turning star is a clip around it.
  lib.clip("stage.sparkle.star").place({.depth = 1, .symbol = "stage.art.sparkle"});
  sparkle.place({.depth = 1, .symbol = "stage.sparkle.star", .last = 13, .handlers = game::spin(2)});
}

}  // namespace stages
