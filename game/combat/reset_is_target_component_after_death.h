#pragma once
// Finishes the clean-up after a death, in the same frame: every unit that chose the dead entity
// as its target (its IsTarget.OfEntitys) loses that target and one entry for the dead entity in
// each of its three zone lists, per listing; then the dead entity's IsTarget goes.
#include <vector>

#include "ecs/ecs.hpp"
#include "game/combat/components.h"
#include "game/core/components.h"

namespace game {

class ResetIsTargetComponentAfterDeath : public ecs::System {
public:
    ecs::FilterRef<ecs::Inc<IsTarget, DeadTag>> deadTargets{this};
    ecs::PoolRef<IsTarget> isTargets{this};
    ecs::PoolRef<Targetable> targetables{this};

    int _deadTargetEntity = ecs::kNone;  // the dead target being cleaned; -1 when idle
    std::vector<int> _of;                // scratch: the dead target's attackers

    void Run() override;
    // Clears the target of `entity` and removes the first entry of _deadTargetEntity from each
    // of its zone lists. An entity without Targetable is skipped.
    void ClearTargetableComponent(int entity);
};

}  // namespace game
