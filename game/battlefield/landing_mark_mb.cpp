/*
 * Swings a ring's scale and an arrow's height on one shared wave while the cue is active. Start or
 * the first Show, whichever comes first, captures the rest pose, and each pose is computed from
 * it, so the swing does not add up over frames.
 */
#include "game/battlefield/landing_mark_mb.h"

#include <cmath>

#include "engine/runtime/engine.h"
#include "engine/scene/scene_object.h"

namespace game {

void LandingMarkMB::Start() {
    rememberRest();
}

void LandingMarkMB::rememberRest() {
    // A second capture could take a mid-swing pose for the rest pose.
    if (_restKnown) return;
    _restKnown = true;
    if (_ring) _ringScale = _ring->transform().localScale();
    if (_arrow) _arrowRest = _arrow->transform().localPosition();
}

void LandingMarkMB::Show() {
    if (!_cue || _cue->activeSelf()) return;
    rememberRest();
    _time = 0;
    _cue->setActive(true);
    pose();
}

void LandingMarkMB::Hide() {
    if (_cue) _cue->setActive(false);
}

bool LandingMarkMB::shown() const {
    return _cue && _cue->activeSelf();
}

void LandingMarkMB::Update() {
    if (!shown()) return;
    _time += engine().time().deltaTime;
    pose();
}

void LandingMarkMB::pose() {
    // Both start at rest and swing smoothly: the ring out and back, the arrow up and down.
    const float phase = 6.2831853f * _pulsesPerSecond * _time;
    // At 1.5 pulses a second this is 0 at the start, 1 after a third of a second and 0 again after
    // two thirds.
    const float wave = 0.5f * (1 - std::cos(phase));  // 0 .. 1
    if (_ring) _ring->transform().setLocalScale(_ringScale * (1 + _pulse * wave));
    if (_arrow) _arrow->transform().setLocalPosition(_arrowRest + engine::Vec3(0, _bob * wave, 0));
}

}  // namespace game
