// Stage 5: the ground and the thin platform `nn`.
#include "game/timeline.h"
#include "stages/rows.h"

namespace stages {

GAME_ROSTER(game::Roster{game::kStage5, join({
    {
        {.kind = "backdrop5"},
        ground(),
        {.kind = "thin", .name = "nn", .box = Box{219.0, 344.5, 301.9, 317.5}},
    },
    edges(578.0),
    heroAt(58.2, 275.9),
    {{.kind = "portal"}},
    {{.kind = "walls5"}, glare()},
})});

}  // namespace stages
