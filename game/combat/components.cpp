// How the fight's components and events read in world dumps (their fields are listed next to
// each type).
#include "game/combat/components.h"

#include "game/core/json_refs.h"

namespace game {

ECS_DESCRIBE(Targetable)
ECS_DESCRIBE(IsTarget)
ECS_DESCRIBE(UntargetableTag)
ECS_DESCRIBE(InFightTag)
ECS_DESCRIBE(IsForcedStoppedTag)
ECS_DESCRIBE(BableProtectionComponent)
ECS_DESCRIBE(ExplosionComponent)
ECS_DESCRIBE(DamagingEvent)
ECS_DESCRIBE(DieEvent)
ECS_DESCRIBE(DropGoldEvent)
ECS_DESCRIBE(CreateSparkyExplosionEvent)
ECS_DESCRIBE(CreateTinkiThunderboltEvent)
ECS_DESCRIBE(WinEvent)
ECS_DESCRIBE(LoseEvent)
ECS_DESCRIBE(RewardComponentEvent)

}  // namespace game
