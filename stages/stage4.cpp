// Stage 4: two thin platforms, the right one with pushers under both ends,
// and a nearer right edge.
#include "game/timeline.h"
#include "stages/rows.h"

namespace stages {

GAME_ROSTER(game::Roster{game::kStage4, join({
    {
        {.kind = "backdrop4"},
        {.kind = "thin", .name = "nn", .box = Box{18.0, 143.5, 312.9, 328.6}},
        ground(),
        {.kind = "thin", .box = Box{349.5, 475.0, 367.9, 383.5}},
    },
    edges(554.5),
    {
        {.kind = "pusher", .box = Box{349.5, 397.5, 383.5, 435.4}, .params = {{"push", -17}}},
        {.kind = "pusher", .box = Box{427.6, 475.6, 383.5, 435.4}, .params = {{"push", 17}}},
    },
    heroAt(197.2, 369.8),
    {{.kind = "portal"}},
    {{.kind = "walls4"}, glare()},
})});

}  // namespace stages
