/*
 * Blends the board's local position by the camera curve's value, frame by frame, until the summed
 * frame time reaches the curve's last key; from then on Run returns at once.
 */
#include "game/battlefield/board_move_to_screen_system.h"

#include <fmt/core.h>

#include <stdexcept>

#include "engine/animation/curve.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"

namespace game {

void BoardMoveToScreenSystem::Run() {
    if (_boardIsOnScreen) return;
    const int board = state->BoardEntity;
    if (!views->Has(board) || !views->Get(board).Transform) {
        _boardIsOnScreen = true;
        return;
    }
    engine::Transform& node = *views->Get(board).Transform;
    for (ecs::Entity e : cameraFilter) {
        const engine::AnimationCurve* curve = cameras->Get(e).CameraAnimationCurve;
        if (!curve)
            throw std::runtime_error(fmt::format(
                "BoardMoveToScreenSystem: the CameraComponent of entity {} has no curve (scene "
                "'{}'); the camera's CameraMB holds it",
                e, state->engine().scene()->name()));
        if (_firstStart) {
            _firstStart = false;
            _totalTime = curve->lastKeyTime();
            _startPosition = node.localPosition();
        }
        // Sampled before the time advances, so the first frame uses the curve at 0. A curve whose
        // last key is at 0 puts the board on its end position at once.
        _currentTime = _totalTime > 0 ? curve->Evaluate(_timeToMove) : 1.0f;
        node.setLocalPosition(engine::Lerp(_startPosition, _endPosition, _currentTime));

        _timeToMove += state->engine().time().deltaTime;
        if (_timeToMove >= _totalTime) _boardIsOnScreen = true;
    }
}

}  // namespace game
