#pragma once
// The opening board move: while the camera flies in, the board node (the ViewComponent of
// GameState.BoardEntity) slides from where the scene put it to its on-screen local position
// along the camera's curve (same timing rule as CameraMoveToBoardSystem). A scene without a
// board has nothing to move: the system is done at once.
#include "ecs/ecs.hpp"
#include "engine/core/math.h"
#include "game/core/components.h"
#include "game/core/game_state.h"

namespace game {

class BoardMoveToScreenSystem : public ecs::System {
public:
    ecs::SharedRef<GameState> state{this};
    ecs::PoolRef<CameraComponent> cameras{this};
    ecs::PoolRef<ViewComponent> views{this};
    ecs::FilterRef<ecs::Inc<CameraComponent>> cameraFilter{this};

    engine::Vec3 _startPosition{0, 0, 0};               // local, taken on the first frame
    const engine::Vec3 _endPosition{-1.7f, -8.8f, 19};  // local
    bool _firstStart = true;
    bool _boardIsOnScreen = false;
    float _timeToMove = 0;
    float _totalTime = 0;
    float _currentTime = 0;

    void Run() override;
};

}  // namespace game
