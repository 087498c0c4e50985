#pragma once
// Adds a card won as a new monster (a NewMonster event carrying the reward card) to the end of
// the collection, at LevelCard 0 and UniqueID 0, and saves the collection file. A new card
// never goes into the deck; the player moves it there in the collection view. A card of a
// monster the player owns already, or of no monster, is not added (a warning says so).
#include "ecs/ecs.hpp"
#include "game/core/interface_component.h"
#include "game/hub/components.h"

namespace game {

class GameState;

class GetNewMonster : public ecs::System {
public:
    ecs::SharedRef<GameState> state{this};
    ecs::WorldRef world{this};
    ecs::FilterRef<ecs::Inc<NewMonster>> newMonsters{this};
    ecs::PoolRef<NewMonster> newMonsterPool{this};
    ecs::PoolRef<InterfaceComponent> interfacePool{this};

    void Run() override;
};

}  // namespace game
