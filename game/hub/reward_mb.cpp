#include "game/hub/reward_mb.h"

#include "game/core/components.h"
#include "game/hub/ui_nodes.h"

namespace game {

void RewardMB::Init(ecs::World& world, GameState& state) {
    _world = &world;
    _state = &state;
    _interfacePool = &world.GetPool<InterfaceComponent>();
    card = &ChildOf(&transform(), 1, "the reward card area (RewardMB)");
    vfx = &ChildOf(&transform(), 0, "the reward card area (RewardMB)");
}

void RewardPanelMB::Init(ecs::World& world, GameState& state) {
    _world = &world;
    _state = &state;
    _interfacePool = &world.GetPool<InterfaceComponent>();
}

}  // namespace game
