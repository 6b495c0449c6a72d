// The signs that make two stages their own places: stage 2's "FBI" board
// with its spinning vane, and stage 6's "DEAD" / "ZONE" board, whose two
// words flicker in turn on a 26-frame loop. Scenery: they run nothing.
#include "game/kind.h"
#include "game/motion.h"

namespace stages {

namespace {

constexpr uint32_t kPaint = 0xe6c7a0, kNeon = 0xff6b5e, kNeonDim = 0x5a2a36;

void build(rt::Library& lib) {
  lib.drawing("stage.art.signFbi", "stage/sign_fbi");
  lib.drawing("stage.art.signVane", "stage/sign_vane");
  lib.text("stage.text.fbi", rt::Rect::of(-30, 30, -38, -16), "FBI",
           rt::textStyle(15, kPaint, rt::Align::Center, true));
  rt::Symbol& vane = lib.clip("stage.signVane", 1);
  vane.place({.depth = 1, .symbol = "stage.art.signVane"});
  rt::Symbol& fbi = lib.clip("stage.signFbi", 1);
  fbi.place({.depth = 1, .symbol = "stage.art.signFbi"});
  fbi.place({.depth = 2, .symbol = "stage.text.fbi"});
  fbi.place({.depth = 3, .symbol = "stage.signVane", .tf = {.y = -60}, .handlers = game::spin(4)});

  lib.drawing("stage.art.signDeadZone", "stage/sign_deadzone");
  const rt::Rect top = rt::Rect::of(-50, 50, -64, -38), bottom = rt::Rect::of(-50, 50, -34, -8);
  lib.text("stage.text.dead", top, "DEAD", rt::textStyle(20, kNeon, rt::Align::Center, true));
  lib.text("stage.text.deadDim", top, "DEAD", rt::textStyle(20, kNeonDim, rt::Align::Center, true));
  lib.text("stage.text.zone", bottom, "ZONE", rt::textStyle(20, kNeon, rt::Align::Center, true));
  lib.text("stage.text.zoneDim", bottom, "ZONE", rt::textStyle(20, kNeonDim, rt::Align::Center, true));
  rt::Symbol& dz = lib.clip("stage.signDeadZone", 26);
  dz.place({.depth = 1, .symbol = "stage.art.signDeadZone", .last = 26});
  // DEAD lights first, then ZONE, with a stutter as each comes on.
  dz.place({.depth = 2, .symbol = "stage.text.dead", .first = 1, .last = 11});
  dz.place({.depth = 2, .symbol = "stage.text.deadDim", .first = 12, .last = 13});
  dz.place({.depth = 2, .symbol = "stage.text.dead", .first = 14, .last = 14});
  dz.place({.depth = 2, .symbol = "stage.text.deadDim", .first = 15, .last = 26});
  dz.place({.depth = 3, .symbol = "stage.text.zoneDim", .first = 1, .last = 13});
  dz.place({.depth = 3, .symbol = "stage.text.zone", .first = 14, .last = 15});
  dz.place({.depth = 3, .symbol = "stage.text.zoneDim", .first = 16, .last = 16});
  dz.place({.depth = 3, .symbol = "stage.text.zone", .first = 17, .last = 26});
}

GAME_KIND(game::Kind{.id = "signFbi", .build = build, .symbol = "stage.signFbi", .layer = game::Layer::Backdrop});
GAME_KIND(game::Kind{
    .id = "signDeadZone", .build = build, .symbol = "stage.signDeadZone", .layer = game::Layer::Backdrop});

}  // namespace

}  // namespace stages
