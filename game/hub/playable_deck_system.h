#pragma once
// Lays the battle deck out as buy cards when a battle starts (a PlayableDeckEvent): deck slot i
// with a card gets a "PlayCard" widget under child i of InterfaceComponent.HolderCards; the
// place of an empty slot is hidden, so the cards keep their deck places. Then the buy panel's
// overlays are refreshed for the current gold.
#include "ecs/ecs.hpp"
#include "game/core/interface_component.h"
#include "game/hub/components.h"

namespace game {

class GameState;

class PlayableDeckSystem : public ecs::System {
public:
    ecs::SharedRef<GameState> state{this};
    ecs::WorldRef world{this};
    ecs::FilterRef<ecs::Inc<PlayableDeckEvent>> events{this};
    ecs::PoolRef<PlayableDeckEvent> eventPool{this};
    ecs::PoolRef<InterfaceComponent> interfacePool{this};

    void Run() override;
};

}  // namespace game
