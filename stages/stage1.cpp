// Stage 1: the swamp's edge, a ground and one ledge.
#include "game/timeline.h"
#include "stages/rows.h"

namespace stages {

GAME_ROSTER(game::Roster{game::kStage1, join({
                                            {
                                                {.kind = "backdrop1"},
                                                ground(),
                                                {.kind = "ledge", .box = Box{348.5, 609.1, 360.9, 403.5}},
                                            },
                                            edges(578.0),
                                            {{.kind = "pusher",
                                              .box = Box{348.5, 396.5, 393.6, 445.6},
                                              .params = {{"push", -17}}}},  // under the ledge's left end
                                            {{.kind = "carrierS",
                                              .name = game::inst::kCarrierS,
                                              .x = 262.9,
                                              .y = 112.8,
                                              .xscale = 90,
                                              .yscale = 90,
                                              .params = {{"speed", 3}, {"bound", 500}}}},
                                            heroAt(88.2, 275.9, 17),
                                            {{.kind = "portal"}},
                                            {{.kind = "walls1"}, glare()},
                                        })});

}  // namespace stages
