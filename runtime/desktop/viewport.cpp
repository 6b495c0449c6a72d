/*
 * Fits the stage into a drawable and maps pointer positions back through that same fit, so both
 * share one scale and one floored corner.
 */
#include "runtime/desktop/viewport.h"

#include <algorithm>
#include <cmath>

#include "runtime/player.h"

namespace desktop {

Viewport fitStage(int w, int h) {
  Viewport v;
  if (w <= 0 || h <= 0) return v;
  // The tighter side decides: 1100 x 1000 gives min(2, 2.22) = 2, leaving x = 0 and y = 50.
  v.scale = std::min(double(w) / rt::Player::kStageW, double(h) / rt::Player::kStageH);
  v.x = std::floor((w - rt::Player::kStageW * v.scale) / 2);
  v.y = std::floor((h - rt::Player::kStageH * v.scale) / 2);
  return v;
}

std::optional<StagePoint> stageFromWindow(double wx, double wy, int winW, int winH, int drawW, int drawH) {
  if (winW <= 0 || winH <= 0) return std::nullopt;
  Viewport v = fitStage(drawW, drawH);
  // An empty drawable leaves scale at 0, which the divisions below must not meet.
  if (v.scale <= 0) return std::nullopt;
  // Window coordinates to drawable pixels, then undo the letterbox.
  double px = wx * double(drawW) / winW, py = wy * double(drawH) / winH;
  auto twips = [](double s) { return std::round(s * 20) / 20; };
  return StagePoint{twips((px - v.x) / v.scale), twips((py - v.y) / v.scale)};
}

}  // namespace desktop
