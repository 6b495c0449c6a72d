// Stage 7, the final stage: the spring pad `vax` throws the hero over the
// barrier `ohyes` and opens it; the helicopter and the portal lead out.
#include "game/timeline.h"
#include "stages/rows.h"

namespace stages {

GAME_ROSTER(game::Roster{game::kStage7, join({
    {
        {.kind = "backdrop7"},
        ground(),
        {.kind = "spring", .name = game::inst::kSpringPad, .box = Box{18.1, 220.1, 342.6, 417.6}},
    },
    edges(578.0),
    {{.kind = "barrier", .name = game::inst::kBarrier, .box = Box{185.2, 233.2, -87.0, 631.2}, .params = {{"push", -17}}}},
    heroAt(130.8, 154.1),
    {{.kind = "portal"}, {.kind = "parkedHelicopter"}},
    {{.kind = "walls7"}, glare()},
})});

}  // namespace stages
