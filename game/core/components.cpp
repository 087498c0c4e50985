// How the shared components and the interface entity's component read in world dumps (their
// fields are listed next to each type).
#include "game/core/components.h"
#include "game/core/interface_component.h"

#include "game/core/json_refs.h"

namespace game {

ECS_DESCRIBE(ViewComponent)
ECS_DESCRIBE(Animable)
ECS_DESCRIBE(UnitTag)
ECS_DESCRIBE(Movable)
ECS_DESCRIBE(HealthComponent)
ECS_DESCRIBE(ElementalComponent)
ECS_DESCRIBE(LevelComponent)
ECS_DESCRIBE(DamageComponent)
ECS_DESCRIBE(FractionComponent)
ECS_DESCRIBE(DroppingGoldComponent)
ECS_DESCRIBE(RangeUnitComponent)
ECS_DESCRIBE(VuvovComponent)
ECS_DESCRIBE(TinkiComponent)
ECS_DESCRIBE(SparkyComponent)
ECS_DESCRIBE(BableComponent)
ECS_DESCRIBE(SlevComponent)
ECS_DESCRIBE(OnBoardUnitTag)
ECS_DESCRIBE(DeadTag)
ECS_DESCRIBE(BaseTag)
ECS_DESCRIBE(DisabledBaseTag)
ECS_DESCRIBE(CameraComponent)
ECS_DESCRIBE(ActivateEnemyBaseEvent)
ECS_DESCRIBE(InterfaceComponent)

}  // namespace game
