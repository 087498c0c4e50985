/*
 * Turns changes in a component's own switch, its object's activity or a pending destroy into
 * paired OnEnable and OnDisable calls.
 */
#include "engine/scene/component.h"

#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/script.h"

namespace engine {

Transform& Component::transform() const {
    return object_->transform();
}
Scene& Component::scene() const {
    return object_->scene();
}
Engine& Component::engine() const {
    return object_->scene().engine();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    refreshActive();
}

void Component::refreshActive() {
    activeAndEnabled_ = enabled_ && object_ && object_->activeInHierarchy();
    if (!created_) return;  // not born yet: birth() brings it up
    // A pending destroy brings the component down, though isActiveAndEnabled() may still read
    // true.
    const bool want = activeAndEnabled_ && !object_->destroyPending();
    if (want == live_) return;
    // Set before the callback, so a setEnabled() made inside it compares against the new state.
    live_ = want;
    if (script_) scene().scriptStateChanged(static_cast<Script&>(*this));
    scene().invoke(*this, want ? "OnEnable" : "OnDisable", [&] {
        if (want)
            OnEnable();
        else
            OnDisable();
    });
}

}  // namespace engine
