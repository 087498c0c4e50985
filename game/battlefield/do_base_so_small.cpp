/*
 * Squashes one model's local scale over time, driven by the curve on the camera's component. The
 * first Run also reads the curve's length and checks that there is a model to scale. Each active
 * frame evaluates, scales and then adds its time, until the length is reached and _baseIsSmall
 * stops the work.
 */
#include "game/battlefield/do_base_so_small.h"

#include <fmt/core.h>

#include <stdexcept>

#include "engine/animation/curve.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"

namespace game {

void DoBaseSoSmall::Run() {
    if (_baseIsSmall) return;
    // The curve is borrowed from the camera, so GameState.CameraEntity must be set up before this
    // system first runs, or it throws.
    const int camera = state->CameraEntity;
    if (!cameras->Has(camera) || !cameras->Get(camera).CameraAnimationCurve)
        throw std::runtime_error(fmt::format(
            "DoBaseSoSmall: no CameraComponent with a curve on GameState.CameraEntity ({}) in "
            "scene '{}'; InitCamera builds it from the object tagged \"MainCamera\"",
            camera, state->engine().scene()->name()));
    const engine::AnimationCurve& curve = *cameras->Get(camera).CameraAnimationCurve;
    if (_firstStart) {
        _firstStart = false;
        _totalTime = curve.lastKeyTime();
        // The player base is looked up once: a scene without one was reported by InitBase.
        const int base = state->GetPlayerBaseEntity();
        if (!views->Has(base) || !views->Get(base).Model) {
            _baseIsSmall = true;
            return;
        }
    }
    engine::SceneObject& model = *views->Get(state->GetPlayerBaseEntity()).Model;
    _currentTime = _totalTime > 0 ? curve.Evaluate(_timeToMove) : 1.0f;
    // A curve value of 0.5 gives a height of 1 - 0.7 * 0.5 = 0.65.
    model.transform().setLocalScale(engine::Lerp(_startScale, _endScale, _currentTime));

    _timeToMove += state->engine().time().deltaTime;
    if (_timeToMove >= _totalTime) _baseIsSmall = true;
}

}  // namespace game
