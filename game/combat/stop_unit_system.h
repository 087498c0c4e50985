#pragma once
// Stops every living unit on the field that has a body in its melee or range zone: it carries
// IsForcedStoppedTag (so it is no longer steered) and its path is cleared on every frame while a
// body is in reach. The tag goes as soon as both attack lists are empty.
#include "ecs/ecs.hpp"
#include "game/combat/components.h"
#include "game/core/components.h"

namespace game {

class StopUnitSystem : public ecs::System {
public:
    ecs::FilterRef<ecs::Inc<Targetable, Movable, UnitTag>, ecs::Exc<DeadTag, OnBoardUnitTag>> units{
        this};
    ecs::PoolRef<Targetable> targetables{this};
    ecs::PoolRef<Movable> movables{this};
    ecs::PoolRef<IsForcedStoppedTag> stopped{this};

    // Scratch, for the unit being handled.
    bool _enemyExistInDamageZone = false;
    bool _hasStoppedTag = false;

    void Run() override;
};

}  // namespace game
