#pragma once
// Applies and ends Slev debuffs. The first run of a debuff's life cuts the unit's maximum and
// current health by half, each rounded to the nearest integer with halves to even (15 of 15
// becomes 7 of 7; a current health of 1 loses nothing, so the debuff never kills), and shows the
// cut on the health bar. Every run the debuff's timer runs down; at 0 the debuff is removed and
// the maximum taken is given back, the current health is not (the bar shows the restored
// maximum). Dead units and units on the board are left alone: a dead unit keeps its debuff.
#include "ecs/ecs.hpp"
#include "game/abilities/components.h"
#include "game/core/components.h"
#include "game/core/game_state.h"

namespace game {

class WorkingSlevDebuffAuraSystem : public ecs::System {
public:
    ecs::SharedRef<GameState> state{this};
    ecs::FilterRef<ecs::Inc<SlevAuraDebuff, UnitTag, HealthComponent>,
                   ecs::Exc<DeadTag, OnBoardUnitTag>>
        debuffedUnits{this};
    ecs::PoolRef<SlevAuraDebuff> debuffs{this};
    ecs::PoolRef<HealthComponent> healths{this};
    ecs::PoolRef<ViewComponent> views{this};

    void Run() override;

private:
    void ShowHealth(int unit);
};

}  // namespace game
