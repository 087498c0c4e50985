#pragma once
// Makes an enemy base active: for each base carrying ActivateEnemyBaseEvent (put there by
// GameState.ActivateNextEnemyBase at battle set-up), removes DisabledBaseTag, then the event.
// The base entity keeps everything else.
#include "ecs/ecs.hpp"
#include "game/core/components.h"

namespace game {

class ActivateEnemyBaseEventSystem : public ecs::System {
public:
    ecs::PoolRef<ActivateEnemyBaseEvent> events{this};
    ecs::PoolRef<DisabledBaseTag> disabled{this};
    ecs::FilterRef<ecs::Inc<ActivateEnemyBaseEvent>> activations{this};

    void Run() override;
    void DeleteEvent(int eventEntity);
};

}  // namespace game
