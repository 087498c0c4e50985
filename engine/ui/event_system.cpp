/*
 * Reacts to the pointer state of one frame: a press picks its targets, movement may turn into a
 * drag, and a release may click, in that order, so a frame reporting both press and release still
 * clicks. Between frames the targets are kept as object ids and looked up again at each use, so a
 * destroyed or disabled widget drops out.
 */
#include "engine/ui/event_system.h"

#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

// A disabled component is passed over and the climb goes on. A button that is not interactable
// still ends it, so it shields the buttons above it.
template <class T>
T* NearestUp(SceneObject& o) {
    for (Transform* t = &o.transform(); t; t = t->parent())
        if (T* c = t->object().getComponent<T>(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

// Id 0 means no target; an object waiting for destruction already counts as gone.
template <class T>
T* Live(Scene& scene, unsigned long long id) {
    if (!id) return nullptr;
    SceneObject* o = scene.findById(id);
    if (!o || o->destroyPending()) return nullptr;
    T* c = o->getComponent<T>();
    return c && c->isActiveAndEnabled() ? c : nullptr;
}

}  // namespace

EventSystem* EventSystem::Current(Scene& scene) {
    if (UiService* ui = UiService::Of(scene.engine())) return ui->eventSystem();
    for (auto* e : scene.findObjectsOfType<EventSystem>())
        if (e->enabled()) return e;
    return nullptr;
}

void EventSystem::OnEnable() {
    ui_ = UiService::Of(engine());
    if (ui_) ui_->join(*this);
}

void EventSystem::OnDisable() {
    if (ui_) ui_->leave(*this);
    ui_ = nullptr;
}

Button* EventSystem::pressedButton() const {
    return Live<Button>(const_cast<EventSystem*>(this)->scene(), pressedButton_);
}

void EventSystem::process() {
    Scene& sc = scene();
    const Pointer& p = engine().pointer();
    if (p.down) {
        pressedButton_ = pressedScroll_ = 0;
        dragging_ = false;
        pressPosition_ = lastPosition_ = p.position;
        auto hits = GraphicRaycaster::RaycastAll(sc, p.position);
        if (!hits.empty()) {
            SceneObject& top = hits.front().graphic->object();
            if (Button* b = NearestUp<Button>(top); b && b->interactable)
                pressedButton_ = b->object().id();
            if (ScrollView* s = NearestUp<ScrollView>(top)) pressedScroll_ = s->object().id();
        }
    }
    // Runs on the release frame too: its last movement can still start a drag and cancel the
    // click.
    if (p.held || p.up) {
        if (ScrollView* s = Live<ScrollView>(sc, pressedScroll_)) {
            if (!dragging_ && glm::length(p.position - pressPosition_) > dragThreshold) {
                dragging_ = true;
                pressedButton_ = 0;  // a drag is not a click
                // The first scroll covers the whole way from the press. With a threshold of 10,
                // two moves of 6 the same way scroll by 0, then 12.
                s->scrollBy(p.position - pressPosition_);
            } else if (dragging_) {
                s->scrollBy(p.position - lastPosition_);
            }
        }
        lastPosition_ = p.position;
    }
    if (p.up) {
        if (Button* pressed = Live<Button>(sc, pressedButton_); pressed && pressed->interactable) {
            auto hits = GraphicRaycaster::RaycastAll(sc, p.position);
            Button* under =
                hits.empty() ? nullptr : NearestUp<Button>(hits.front().graphic->object());
            if (under == pressed) pressed->click();
        }
        pressedButton_ = pressedScroll_ = 0;
        dragging_ = false;
    }
}

}  // namespace engine
