#pragma once
// Steers every unit that has a target and is not stopped towards its target's main object,
// following it frame by frame. The destination is written only when it differs from the target's
// position (a target that has not moved keeps the agent's path as it is).
#include "ecs/ecs.hpp"
#include "game/combat/components.h"
#include "game/core/components.h"

namespace game {

class UnitMoveToTargetSystem : public ecs::System {
public:
    ecs::FilterRef<ecs::Inc<Movable, Targetable>, ecs::Exc<IsForcedStoppedTag, DeadTag>> units{
        this};
    ecs::PoolRef<Movable> movables{this};
    ecs::PoolRef<Targetable> targetables{this};

    // The engine's vector equality: closer than this (squared, world units) is the same point.
    static constexpr float kSamePointSquared = 1e-10f;

    void Run() override;
};

}  // namespace game
