// A stage on foot, played by one small controller: shoot every carrier's
// weak spot and every frog, keep clear of what hurts, take the key, walk
// into the portal (or board the rocket).
#pragma once

#include <string>
#include <vector>

#include "tools/playthrough/pilot.h"

namespace play {

// A block the hero can stand on, as the stage's roster places it.
struct Support {
  double x0, x1, top, bottom;
  bool solid = false;  // reaches down to the ground: nobody walks under it
};

// Something to walk into on the way: a pick-up, taken when `when` says so.
struct Errand {
  std::string path;  // the item's touch box; gone once its holder has moved on
  enum When { Always, Hurt, LowAmmo } when = Always;
};

struct FootStage {
  int frame;                      // on the main timeline
  std::vector<Support> supports;  // the ground first
  std::vector<Errand> errands;    // in order of preference
  // Stretches of the ground (his x) where something strikes whoever stands
  // there; kept out of but while he wears armor.
  std::vector<std::pair<double, double>> keepOut;
  bool emptyKills = false;                   // the last shot ends the game
  double leftWall = -20.5, rightWall = 578;  // where the edge pushers start to act on his box
  double bulletSpeed = 0;                    // the stage's own, or 0 for the game's `speedbb`
};

// The stages on foot: 1 to 6 (its first part) and the final stage, 7.
const FootStage& footStage(int stage);

// Plays the stage shown until the main timeline leaves it or `limit` frames
// have gone by. Returns false when it gave up (or the hero died).
bool playFoot(Pilot& pilot, const FootStage& st, long limit, bool verbose);

}  // namespace play
