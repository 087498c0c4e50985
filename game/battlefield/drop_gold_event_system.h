#pragma once
// Pays the bounty of the dead: for each DropGoldEvent of the frame, the dead unit's
// DroppingGoldComponent.GoldValue goes to the other side (a player unit's to the enemy, an enemy
// unit's to the player, whose counter is refreshed), and the buy cards re-check what the player
// can afford. The coin effect appears where the unit fell and flies towards the counter of the
// side that is paid.
//
// An entity without DroppingGoldComponent or FractionComponent pays nothing (an error line
// naming it); a bounty of 0 or less is refused by the purse with its own line.
#include "ecs/ecs.hpp"
#include "game/combat/components.h"
#include "game/core/components.h"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"

namespace game {

class DropGoldEventSystem : public ecs::System {
public:
    static constexpr float kCoinFlightSeconds = 0.5f;  // after a 0.15 s pop; the coin ends itself at 0.7 s

    ecs::SharedRef<GameState> state{this};
    ecs::FilterRef<ecs::Inc<DropGoldEvent>> dropGoldEvents{this};
    ecs::PoolRef<DropGoldEvent> events{this};
    ecs::PoolRef<DroppingGoldComponent> droppingGold{this};
    ecs::PoolRef<FractionComponent> fractions{this};
    ecs::PoolRef<ViewComponent> views{this};
    ecs::PoolRef<InterfaceComponent> interfaces{this};

    int _dropGoldEntity = ecs::kNone;  // the dead entity being paid out; -1 between events

    void Run() override;
    void DeleteEvent(int eventEntity);

private:
    void ShowCoin(bool toPlayer);
};

}  // namespace game
