#pragma once
// The opening camera flight: once the preparation group runs, the camera (the CameraTransform
// node, not its holder) flies from its hub pose to its battle pose along the CameraMB curve,
// widening its field of view from 75 to 90 degrees. When the flight ends, EnableGame() marks
// the camera as on the board and switches the fight group on, unless a tutorial stage is
// showing (the tutorial then switches the fight on itself).
//
// Timing (shared by the three opening moves): the elapsed time starts at 0 and grows by the
// frame's delta time; the duration is the time of the curve's last key; each frame applies the
// curve at the elapsed time *before* adding the frame's time, so the curve is never evaluated at
// or after the duration. Curve values outside [0, 1] are clamped by the interpolations. A curve
// whose last key is at time 0 or earlier ends the move on its first frame at the end pose.
#include "ecs/ecs.hpp"
#include "engine/core/math.h"
#include "game/core/components.h"
#include "game/core/game_state.h"

namespace game {

class CameraMoveToBoardSystem : public ecs::System {
public:
    ecs::WorldRef world{this};
    ecs::SharedRef<GameState> state{this};
    ecs::PoolRef<CameraComponent> cameras{this};
    ecs::FilterRef<ecs::Inc<CameraComponent>> cameraFilter{this};

    // World poses and fields of view (degrees); Euler angles are applied z, then x, then y.
    const engine::Vec3 _startPosition{50.5f, 35, -8};
    const engine::Quat _startRotation = engine::QuatFromEuler({40, 297, 0});
    const float _startFieldOfView = 75;
    const engine::Vec3 _endPosition{2, 19, 0};
    const engine::Quat _endRotation = engine::QuatFromEuler({65, 356, 0});
    const float _endFieldOfView = 90;

    int _cameraEntity = ecs::kNone;
    bool _cameraIsOnBoard = false;
    float _timeToMove = 0;   // elapsed seconds
    float _totalTime = 0;    // the curve's last key time
    float _currentTime = 0;  // the curve's value last applied

    void Run() override;
    // The end of the flight.
    void EnableGame();
};

}  // namespace game
