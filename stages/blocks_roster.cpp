// The platform blocks, side pushers and scenery of every stage frame.
#include "player/hero.h"

namespace hero {

// Three read-only tables of fixed geometry, each row led by the frame it belongs to: 4, 6, 8, 10,
// 12, 14 and 17. Each table is built on the first call of its function and lives until the program
// ends, so callers may keep the returned reference. Boxes that belong together share numbers
// across tables, so moving a platform means moving its pushers too.
const std::vector<BlockRow>& blockRows() {
  using A = BlockArt;
  static const std::vector<BlockRow> rows = {
      // frame, name, art, box x, box y, registration y, before the hero
      {4, "", A::Ground, -84.6, 802.0, 426.9, 476.2, 431.6, false},
      {4, "", A::Ledge, 348.5, 609.1, 360.9, 403.5, 360.9, false},
      {6, "zer", A::Ground, -84.6, 802.0, 426.9, 476.2, 431.6, false},
      {6, "nn", A::Thin, 346.6, 472.1, 286.1, 301.7, 286.1, false},
      {8, "", A::Ground, -84.6, 802.0, 426.9, 476.2, 431.6, false},
      {8, "nn", A::ThinGhost, 212.6, 338.0, 295.0, 310.6, 295.0, true},
      {10, "nn", A::Thin, 18.0, 143.5, 312.9, 328.6, 312.9, false},
      {10, "", A::Ground, -84.6, 802.0, 426.9, 476.2, 431.6, false},
      {10, "", A::Thin, 349.5, 475.0, 367.9, 383.5, 367.9, false},
      {12, "", A::Ground, -84.6, 802.0, 426.9, 476.2, 431.6, false},
      {12, "nn", A::Thin, 219.0, 344.5, 301.9, 317.5, 301.9, false},
      {14, "", A::Ground, -294.4, 592.2, 418.9, 468.2, 423.6, false},
      {17, "", A::Ground, -84.6, 802.0, 426.9, 476.2, 431.6, false},
      {17, "vax", A::Spring, 18.1, 220.1, 342.6, 417.6, 342.6, true},
  };
  return rows;
}

const std::vector<PusherRow>& pusherRows() {
  // The lambda runs once, on the first call, because the walls are computed rather than listed.
  static const std::vector<PusherRow> rows = [] {
    std::vector<PusherRow> r;
    // The two stage edges, on every frame with a hero.
    auto edges = [&](int frame, double rightWall) {
      // `rightWall` is the wall's inner face: 578 gives a box from 578 to 626. The opposite signs,
      // -17 here and 17 on the left, both point into the stage.
      r.push_back({frame, "", rightWall, rightWall + 48, 243.1, 441.1, -17, false});
      r.push_back({frame, "", -68.5, -20.5, 240.8, 438.7, 17, false});
    };
    edges(4, 578.0);
    r.push_back({4, "", 348.5, 396.5, 393.6, 445.6, -17, false});  // under the ledge's left end
    edges(6, 578.0);
    edges(8, 578.0);
    // This wall stands 23.5 pixels further in than on the other frames.
    edges(10, 554.5);
    r.push_back({10, "", 349.5, 397.5, 383.5, 435.4, -17, false});  // under the right platform
    // Ends at 475.6, by the platform's right end at 475.0; its top, 383.5, is the platform's
    // underside.
    r.push_back({10, "", 427.6, 475.6, 383.5, 435.4, 17, false});
    edges(12, 578.0);
    edges(14, 578.0);
    edges(17, 578.0);
    r.push_back({17, "ohyes", 185.2, 233.2, -87.0, 631.2, -17, true});
    return r;
  }();
  return rows;
}

// The picture's number is not the frame: `stage/night7` goes with frame 17.
const std::vector<SceneryRow>& sceneryRows() {
  static const std::vector<SceneryRow> rows = {
      {4, "stage/night1", 0, 0, 100, 100},
      {6, "stage/night2", 0, 0, 100, 100},
      {8, "stage/night3", 0, 0, 100, 100},
      {10, "stage/night4", 0, 0, 100, 100},
      {12, "stage/night5", 0, 0, 100, 100},
      {14, "stage/night6", 0, 0, 100, 100},
      {17, "stage/night7", 0, 0, 100, 100},
  };
  return rows;
}

}  // namespace hero
