#pragma once
// Keeps every living unit on the field aimed at the earliest entry still in its detection zone.
// No back-reference is recorded (the unit is not added to the target's IsTarget), and an empty
// detection list leaves the target as it is. A unit whose zone nobody entered or left since its
// last look, still aimed where that look aimed it, costs a read of its Targetable's first fields
// (the stamp and the first entry that look saw are kept there).
#include "ecs/ecs.hpp"
#include "game/combat/components.h"
#include "game/core/components.h"

namespace game {

class RetargetOnEnemyInDetectionZoneSystem : public ecs::System {
public:
    ecs::FilterRef<ecs::Inc<UnitTag, Targetable>, ecs::Exc<DeadTag, OnBoardUnitTag>> units{this};
    ecs::PoolRef<Targetable> targetables{this};
    ecs::PoolRef<ViewComponent> views{this};

    void Run() override;
};

}  // namespace game
