// Stage 3: the ground and the thin platform `nn`, which acts on the hero
// before his own update.
#include "game/timeline.h"
#include "stages/rows.h"

namespace stages {

GAME_ROSTER(game::Roster{game::kStage3, join({
    {
        {.kind = "backdrop3"},
        ground(),
        {.kind = "thin", .name = "nn", .box = Box{212.6, 338.0, 295.0, 310.6}, .phase = game::Phase::BeforeHero},
    },
    edges(578.0),
    heroAt(130.2, 275.9),
    {{.kind = "portal"}},
    {{.kind = "walls3"}, glare()},
})});

}  // namespace stages
