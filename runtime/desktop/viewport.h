// Where the 550 x 450 stage sits inside a window of any size: scaled with its
// aspect kept and centred, black bars on the two free sides.
#pragma once

#include <optional>

namespace desktop {

struct Viewport {
  double x = 0, y = 0;  // top-left corner of the stage, in drawable pixels
  double scale = 0;     // drawable pixels per stage pixel; 0 for an empty drawable
};

// The stage fitted into a drawable of w x h pixels. The corner lies on whole
// pixels so the stage's edges stay sharp.
Viewport fitStage(int w, int h);

struct StagePoint {
  double x, y;
};

// A pointer position in window coordinates (what SDL reports, which on a
// high-density display are not pixels) mapped to stage pixels. The result is
// not clamped: a pointer over the bars lies outside 0..550 x 0..450, so a
// button under the stage's edge sees the pointer leave. Rounded to 1/20 px,
// so a recorded position reads back as the very same number. Empty while the
// window has no area (minimised).
std::optional<StagePoint> stageFromWindow(double wx, double wy, int winW, int winH, int drawW, int drawH);

}  // namespace desktop
