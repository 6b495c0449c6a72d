// Stage 2: the ground `zer` and the thin platform `nn`.
#include "game/timeline.h"
#include "stages/rows.h"

namespace stages {

GAME_ROSTER(game::Roster{game::kStage2, join({
    {
        {.kind = "backdrop2"},
        ground("zer"),
        {.kind = "thin", .name = "nn", .box = Box{346.6, 472.1, 286.1, 301.7}},
    },
    edges(578.0),
    heroAt(88.2, 275.9),
    {{.kind = "portal"}},
    {{.kind = "walls2"}, glare()},
})});

}  // namespace stages
