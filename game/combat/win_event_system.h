#pragma once
// The victory, for each WinEvent: the reward panel opens while the buy cards and the base health
// bar slide away and the coin counters hide; a RewardComponentEvent lets the reward flow choose
// the card; time runs at normal speed again; the level-finished report goes out with `win`; the
// battle systems stop; the settings move on to the next scene (after the last scene of the build,
// back to scene 1) and the next level, with one more catalogue entry unlocked for new-card
// rewards every third level; every unit still on the field dies (units on the board stay); and
// the settings file is written.
#include "ecs/ecs.hpp"
#include "game/combat/components.h"
#include "game/core/components.h"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"

namespace game {

class WinEventSystem : public ecs::System {
public:
    ecs::WorldRef world{this};
    ecs::SharedRef<GameState> state{this};
    ecs::FilterRef<ecs::Inc<WinEvent>> winEvents{this};
    ecs::FilterRef<ecs::Inc<UnitTag>, ecs::Exc<DeadTag, OnBoardUnitTag>> livingUnits{this};
    ecs::PoolRef<WinEvent> events{this};
    ecs::PoolRef<InterfaceComponent> interfaces{this};
    ecs::PoolRef<RewardComponentEvent> rewardEvents{this};
    ecs::PoolRef<DieEvent> dieEvents{this};

    void Run() override;
    // A DieEvent with gold for every unit of the living-units filter.
    void KillAllUnits();
    void ReportLevelFinished();

private:
    void OpenRewardPanel();
    void AdvanceSettings();
};

}  // namespace game
