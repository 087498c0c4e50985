#pragma once
// Creates the input entity at world start: InputComponent with the scene's first interface
// raycaster and event system (GameState.InputEntity keeps its number). The event system found
// is written to the log as a warning; a scene without one of them is a warning naming what is
// missing, and touches then reach the board but no interface widget.
#include "ecs/ecs.hpp"
#include "game/battlefield/components.h"
#include "game/core/game_state.h"

namespace game {

class InitInput : public ecs::System {
public:
    ecs::WorldRef world{this};
    ecs::SharedRef<GameState> state{this};
    ecs::PoolRef<InputComponent> inputs{this};

    void Init() override;
};

}  // namespace game
