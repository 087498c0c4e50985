#pragma once
// Shows attacking, for the units in a fight only: the animator's "Melee" is true while the melee
// list has an entry and "Range" while the range list has one (both may be). Written only when
// they change; a unit whose detection zone empties is no longer visited and keeps its flags.
// The values a unit's animator was left with are kept in its Animable, so a unit whose attacking
// did not change costs no read of the animator.
#include "ecs/ecs.hpp"
#include "game/combat/components.h"
#include "game/core/components.h"

namespace game {

class OnOffAttackUnitSystem : public ecs::System {
public:
    ecs::FilterRef<ecs::Inc<InFightTag, UnitTag, Targetable, Animable>,
                   ecs::Exc<DeadTag, OnBoardUnitTag>>
        units{this};
    ecs::PoolRef<Targetable> targetables{this};
    ecs::PoolRef<Animable> animables{this};

    // Scratch, for the unit being handled: set afresh at the start of each unit.
    bool _currentMeleeFlag = false;
    bool _currentRangeFlag = false;
    bool _neededMeleeFlag = false;
    bool _neededRangeFlag = false;

    void Run() override;
};

}  // namespace game
