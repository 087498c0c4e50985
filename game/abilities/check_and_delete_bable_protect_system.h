#pragma once
// Ends Bable shields: every frame each protected unit's timer runs down, and at 0 the unit loses
// its BableProtectionComponent, shield left or not. The shield slider of its health bar goes
// with it, so that the bar never shows a shield the unit no longer has.
#include "ecs/ecs.hpp"
#include "game/combat/components.h"
#include "game/core/components.h"
#include "game/core/game_state.h"

namespace game {

class CheckAndDeleteBableProtectSystem : public ecs::System {
public:
    ecs::SharedRef<GameState> state{this};
    ecs::FilterRef<ecs::Inc<UnitTag, BableProtectionComponent>, ecs::Exc<DeadTag, OnBoardUnitTag>>
        protectedUnits{this};
    ecs::PoolRef<BableProtectionComponent> protections{this};
    ecs::PoolRef<ViewComponent> views{this};

    void Run() override;
};

}  // namespace game
