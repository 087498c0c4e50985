#pragma once
// The reward card (RewardMB) and the reward panel (RewardPanelMB) of a won battle. Only the
// set-up is here so far: the interface set-up calls Init once per scene load.
#include "ecs/ecs.hpp"
#include "engine/content/fields.h"
#include "engine/scene/script.h"

namespace engine {
class Transform;
}

namespace game {

class GameState;
struct InterfaceComponent;

// On the reward card area: child 0 is the reveal effect, child 1 the reward card.
class RewardMB : public engine::Script {
public:
    engine::Transform* card = nullptr;  // child 1 of this node, set by Init
    engine::Transform* vfx = nullptr;   // child 0 of this node, set by Init

    // Stores world and state, fetches the interface pool, takes card and vfx from the children
    // (fewer than two children is an error naming this object).
    void Init(ecs::World& world, GameState& state);

private:
    ecs::World* _world = nullptr;
    GameState* _state = nullptr;
    ecs::Pool<InterfaceComponent>* _interfacePool = nullptr;
};

// On the reward panel; card and vfx are set in the editor.
class RewardPanelMB : public engine::Script {
public:
    engine::Transform* card = nullptr;  // editor: the reward card
    engine::Transform* vfx = nullptr;   // editor: the reveal effect

    static void Fields(engine::FieldList<RewardPanelMB>& f) {
        f("card", &RewardPanelMB::card)("vfx", &RewardPanelMB::vfx);
    }

    void Init(ecs::World& world, GameState& state);

private:
    ecs::World* _world = nullptr;
    GameState* _state = nullptr;
    ecs::Pool<InterfaceComponent>* _interfacePool = nullptr;
};

}  // namespace game
