#pragma once
// Marks the living units on the field that have something in their detection zone with
// InFightTag, and unmarks them when it empties.
#include "ecs/ecs.hpp"
#include "game/combat/components.h"
#include "game/core/components.h"

namespace game {

class InOutFightUnitSystem : public ecs::System {
public:
    ecs::FilterRef<ecs::Inc<Targetable, UnitTag>, ecs::Exc<DeadTag, OnBoardUnitTag>> units{this};
    ecs::PoolRef<Targetable> targetables{this};
    ecs::PoolRef<InFightTag> inFight{this};

    void Run() override;
};

}  // namespace game
