// The spaceship flight, played by one small controller: keep the pilot
// clear of mines, beams and guns, fetch the health when hurt, and ram the
// formation's frogs.
#pragma once

#include "tools/playthrough/pilot.h"

namespace play {

// Flies until the main timeline leaves the flight or `limit` frames have
// gone by. Returns false when it gave up (or the ship was destroyed); `kept`
// then marks the end of the last part of the course flown through.
bool playFlight(Pilot& pilot, long limit, bool verbose, Pilot::Mark& kept);

}  // namespace play
