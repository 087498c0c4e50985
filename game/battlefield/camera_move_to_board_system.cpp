/*
 * Moves the camera by blending position, rotation and field of view with one shared curve value
 * per frame, then opens the fight. Run does the blending and counts the time; when the time
 * reaches the curve's length it calls EnableGame, whose flag makes later Run calls return at once.
 */
#include "game/battlefield/camera_move_to_board_system.h"

#include <fmt/core.h>

#include <algorithm>
#include <stdexcept>

#include "engine/animation/curve.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/camera.h"
#include "game/core/tutorial.h"

namespace game {

void CameraMoveToBoardSystem::Run() {
    if (_cameraIsOnBoard) return;
    for (ecs::Entity e : cameraFilter) {
        _cameraEntity = e;
        CameraComponent& c = cameras->Get(e);
        if (!c.CameraAnimationCurve || !c.CameraTransform || !c.Camera)
            throw std::runtime_error(fmt::format(
                "CameraMoveToBoardSystem: the CameraComponent of entity {} lacks its curve, "
                "transform or camera (scene '{}'); InitCamera fills them from the object tagged "
                "\"MainCamera\"",
                e, state->engine().scene()->name()));
        // The curve is reachable only through the component, so its length is read here, before
        // any time has been counted.
        if (_timeToMove == 0) _totalTime = c.CameraAnimationCurve->lastKeyTime();
        _currentTime = _totalTime > 0 ? c.CameraAnimationCurve->Evaluate(_timeToMove) : 1.0f;

        const float v = std::clamp(_currentTime, 0.0f, 1.0f);
        c.CameraTransform->setPosition(engine::Lerp(_startPosition, _endPosition, v));
        c.CameraTransform->setRotation(engine::Slerp(_startRotation, _endRotation, v));
        // A curve value of 0.5 gives 75 + 15 * 0.5 = 82.5 degrees.
        c.Camera->fieldOfView = _startFieldOfView + (_endFieldOfView - _startFieldOfView) * v;

        _timeToMove += state->engine().time().deltaTime;
        if (_timeToMove >= _totalTime) EnableGame();
    }
}

// Relies on _cameraEntity, which Run sets before calling this.
void CameraMoveToBoardSystem::EnableGame() {
    _cameraIsOnBoard = true;
    cameras->Get(_cameraEntity).isOnBoard = true;
    if (!Tutorial::StageIsEnable) state->FightSystems = true;
}

}  // namespace game
