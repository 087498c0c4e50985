#pragma once
// The "drop here" cue over the landing point: while a monster is being dragged, a ring on the
// ground pulses and an arrow bobs over it, so the player sees where a monster let go over the
// board walks out from. Hidden the rest of the time. It sits on "ForLanding"; `_cue` is the
// child shown during a drag (keep it inactive in content), `_ring` (pulsing) and `_arrow`
// (bobbing) are below it; either may be left out.
#include "engine/content/fields.h"
#include "engine/core/math.h"
#include "engine/scene/script.h"

namespace engine {
class SceneObject;
}

namespace game {

class LandingMarkMB : public engine::Script {
public:
    engine::SceneObject* _cue = nullptr;
    engine::SceneObject* _ring = nullptr;
    engine::SceneObject* _arrow = nullptr;
    float _pulsesPerSecond = 1.5f;
    float _pulse = 0.15f;  // the ring grows by up to this fraction of its size
    float _bob = 0.6f;     // world units the arrow rises over its rest place

    static void Fields(engine::FieldList<LandingMarkMB>& f) {
        f("_cue", &LandingMarkMB::_cue)("_ring", &LandingMarkMB::_ring)(
            "_arrow", &LandingMarkMB::_arrow)("_pulsesPerSecond", &LandingMarkMB::_pulsesPerSecond)(
            "_pulse", &LandingMarkMB::_pulse)("_bob", &LandingMarkMB::_bob);
    }

    // Shows the cue; called every frame of a drag, it keeps the pulse going where it is.
    void Show();
    void Hide();
    bool shown() const;

protected:
    void Start() override;
    void Update() override;

private:
    void rememberRest();
    void pose();

    bool _restKnown = false;
    float _time = 0;  // seconds the cue has been shown
    engine::Vec3 _ringScale{1, 1, 1};
    engine::Vec3 _arrowRest{0, 0, 0};
};

}  // namespace game
