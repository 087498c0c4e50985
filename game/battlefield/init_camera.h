#pragma once
// Battle set-up, step 1 (initialisation only): the camera entity. Its CameraComponent points at
// the object tagged "MainCamera", its parent (the camera holder), their transforms, the camera
// and the CameraMB curve that the opening moves follow; GameState.CameraEntity names it.
#include "ecs/ecs.hpp"
#include "game/core/components.h"
#include "game/core/game_state.h"

namespace game {

class InitCamera : public ecs::System {
public:
    ecs::WorldRef world{this};
    ecs::SharedRef<GameState> state{this};
    ecs::PoolRef<CameraComponent> cameras{this};

    // Throws std::runtime_error naming the scene when there is no active object tagged
    // "MainCamera", or it lacks its Camera or CameraMB.
    void Init() override;
};

}  // namespace game
