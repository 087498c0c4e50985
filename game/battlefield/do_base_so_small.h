#pragma once
// The opening flattening of the player's base: while the camera flies in, the base's model
// (ViewComponent.Model of the player base) is scaled from (1, 1, 1) to (1, 0.3, 1) along the
// camera's curve (same timing rule as CameraMoveToBoardSystem), so that it does not hide the
// board. A player base without a model has nothing to flatten: the system is done at once.
#include "ecs/ecs.hpp"
#include "engine/core/math.h"
#include "game/core/components.h"
#include "game/core/game_state.h"

namespace game {

class DoBaseSoSmall : public ecs::System {
public:
    ecs::SharedRef<GameState> state{this};
    ecs::PoolRef<CameraComponent> cameras{this};
    ecs::PoolRef<ViewComponent> views{this};

    const engine::Vec3 _startScale{1, 1, 1};
    const engine::Vec3 _endScale{1, 0.3f, 1};  // local
    bool _firstStart = true;
    bool _baseIsSmall = false;
    float _timeToMove = 0;
    float _totalTime = 0;
    float _currentTime = 0;

    void Run() override;
};

}  // namespace game
