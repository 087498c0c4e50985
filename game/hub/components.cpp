// How the hub's events read in world dumps (their fields are listed next to each type).
#include "game/hub/components.h"

#include "game/core/json_refs.h"

namespace game {

ECS_DESCRIBE(NewMonster)
ECS_DESCRIBE(PlayableDeckEvent)
ECS_DESCRIBE(DragCardEvent)

}  // namespace game
