#pragma once
// The defeat, for each LoseEvent: the coin counters hide, the defeat panel shows and moves to
// the scene object "TargetLoseWin" while the buy cards and the base health bar slide away; the
// level-finished report goes out with `lose`; every unit still on the field dies (units on the
// board stay); the battle systems stop. Level and settings stay as they are and nothing is
// saved: the panel's retry plays the same level again.
#include "ecs/ecs.hpp"
#include "game/combat/components.h"
#include "game/core/components.h"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"

namespace game {

class LoseEventSystem : public ecs::System {
public:
    ecs::WorldRef world{this};
    ecs::SharedRef<GameState> state{this};
    ecs::FilterRef<ecs::Inc<LoseEvent>> loseEvents{this};
    ecs::FilterRef<ecs::Inc<UnitTag>, ecs::Exc<DeadTag, OnBoardUnitTag>> livingUnits{this};
    ecs::PoolRef<LoseEvent> events{this};
    ecs::PoolRef<InterfaceComponent> interfaces{this};
    ecs::PoolRef<DieEvent> dieEvents{this};

    void Run() override;
    void KillAllUnits();
    void ReportLevelFinished();

private:
    void OpenLosePanel();
};

}  // namespace game
