#pragma once
// Shows walking: the animator's "isRunning" is true exactly while the unit is not stopped
// (IsForcedStoppedTag). Written only when it changes; the value a unit's animator was left with
// is kept in its Animable, so a unit whose walking did not change costs no read of the animator.
#include "ecs/ecs.hpp"
#include "game/combat/components.h"
#include "game/core/components.h"

namespace game {

class OnOffRunAminationSystem : public ecs::System {
public:
    ecs::FilterRef<ecs::Inc<Movable, Animable>, ecs::Exc<DeadTag, OnBoardUnitTag>> units{this};
    ecs::PoolRef<Animable> animables{this};
    ecs::PoolRef<IsForcedStoppedTag> stopped{this};

    // Scratch, for the unit being handled: set afresh at the start of each unit.
    bool _currentRunFlag = false;
    bool _neededRunFlag = false;

    void Run() override;
};

}  // namespace game
