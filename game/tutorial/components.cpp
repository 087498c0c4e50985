// How the tutorial overlay's component reads in world dumps (its fields are listed next to it).
#include "game/tutorial/components.h"

#include "game/core/json_refs.h"

namespace game {

ECS_DESCRIBE(TutorialComponent)

}  // namespace game
