#pragma once
// At each fixed step, turns every fighting unit's main object to face its target: only the
// heading changes (the point looked at is the target's x and z at the unit's own height). A
// target whose object is gone is skipped.
#include "ecs/ecs.hpp"
#include "game/combat/components.h"
#include "game/core/components.h"

namespace game {

class UnitLookingSystem : public ecs::System {
public:
    ecs::FilterRef<ecs::Inc<UnitTag, ViewComponent, Targetable, InFightTag>, ecs::Exc<DeadTag>>
        units{this};
    ecs::PoolRef<ViewComponent> views{this};
    ecs::PoolRef<Targetable> targetables{this};

    void Run() override;
};

}  // namespace game
