#pragma once
// The two coin counters of the battle interface: the player's and the enemy's gold as plain
// decimal integers. GameState's gold operations and the buy flow call the two updates.
#include "ecs/ecs.hpp"
#include "engine/content/fields.h"
#include "engine/content/template.h"
#include "engine/scene/script.h"
#include "engine/scene/transform.h"
#include "engine/ui/widgets.h"

namespace game {

class GameState;
struct InterfaceComponent;

class ResourcesMB : public engine::Script {
public:
    engine::Text* _playerCoinAmount = nullptr;  // editor: the player's coin text
    engine::Text* _enemyCoinAmount = nullptr;   // editor: the enemy's coin text

    static void Fields(engine::FieldList<ResourcesMB>& f) {
        f("_playerCoinAmount", &ResourcesMB::_playerCoinAmount)("_enemyCoinAmount",
                                                                &ResourcesMB::_enemyCoinAmount);
    }

    // Called once by the interface set-up.
    void Init(ecs::World& world, GameState& state);
    // Throw (naming this object) when Init has not run or the text is not set.
    void UpdatePlayerCoinAmount();
    void UpdateEnemyCoinAmount();

private:
    ecs::World* _world = nullptr;
    GameState* _state = nullptr;
    ecs::Pool<InterfaceComponent>* _interfacePool = nullptr;
};

}  // namespace game
