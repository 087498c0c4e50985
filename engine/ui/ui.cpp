#include "engine/ui/ui.h"

#include <algorithm>

#include "engine/analytics/analytics.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widgets.h"

namespace engine {

void InstallUi(Engine& engine) {
    if (engine.service<UiService>()) return;  // once per engine, like the other services
    RegisterSpriteKind(engine.assets());
    engine.addService<UiService>(engine);
    engine.addService<Tweens>(engine);
    engine.addService<Analytics>(engine);
    // Scripted runs tap widgets at the centre of their screen rectangle.
    engine.addScreenLocator([](SceneObject& o) -> std::optional<Vec2> {
        if (auto* rt = o.getComponent<RectTransform>()) return rt->screenRect().center();
        return std::nullopt;
    });
}

UiService::UiService(Engine& engine) : engine_(engine) {
    // Room for every health bar of a big battle reporting in one frame (a camera move).
    reports_.reserve(2048);
}

UiService* UiService::Of(Engine& engine) {
    return engine.service<UiService>();
}

void UiService::layoutAll() {
    const size_t taken = reports_.size();
    for (Canvas* c : canvases()) c->LayoutIfChanged();
    reports_.erase(reports_.begin(), reports_.begin() + static_cast<std::ptrdiff_t>(taken));
}

void UiService::input() {
    // The pointer meets the widgets as they were drawn: laid out at the end of the last frame.
    if (EventSystem* e = eventSystem()) e->process();
}

void UiService::animate(float) {
    layoutAll();
    // Scroll cues follow the content as laid out; a cue shown now is laid out before drawing.
    bool cues = false;
    // By index: showing or hiding a cue runs its object's scripts, which may add or remove a
    // scroll view.
    for (size_t i = 0; i < scrollViews_.size(); ++i) cues = scrollViews_[i]->refreshCues() || cues;
    if (cues) layoutAll();
}

void UiService::sceneLoaded(Scene&) {
    layoutAll();
}

const std::vector<Canvas*>& UiService::canvases() {
    // A canvas's sortingOrder is a plain field: a change is noticed here.
    if (!sortedStale_)
        for (size_t i = 0; i < sorted_.size(); ++i)
            if (sorted_[i]->sortingOrder != sortedOrders_[i]) {
                sortedStale_ = true;
                break;
            }
    if (sortedStale_) {
        sorted_ = canvases_;
        std::stable_sort(sorted_.begin(), sorted_.end(), [](Canvas* a, Canvas* b) {
            return a->sortingOrder < b->sortingOrder;
        });
        sortedOrders_.resize(sorted_.size());
        for (size_t i = 0; i < sorted_.size(); ++i) sortedOrders_[i] = sorted_[i]->sortingOrder;
        sortedStale_ = false;
    }
    return sorted_;
}

EventSystem* UiService::eventSystem() const {
    return eventSystems_.empty() ? nullptr : eventSystems_.front();
}

std::vector<RaycastResult> UiService::raycastAll(Vec2 screen) {
    std::vector<RaycastResult> out;
    const auto& all = canvases();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        for (GraphicRaycaster* r : raycasters_)
            if (&r->object() == &(*it)->object()) {
                auto hits = r->raycast(screen);
                out.insert(out.end(), hits.begin(), hits.end());
            }
    return out;
}

SceneObject* UiService::sharedCanvas(Scene& scene, const std::string& name) const {
    for (const auto& [n, id] : shared_)
        if (n == name) {
            SceneObject* o = scene.findById(id);
            return o && !o->destroyPending() ? o : nullptr;
        }
    return nullptr;
}

void UiService::setSharedCanvas(const std::string& name, SceneObject& object) {
    for (auto& [n, id] : shared_)
        if (n == name) {
            id = object.id();
            return;
        }
    shared_.emplace_back(name, object.id());
}

namespace {

template <class T>
void Join(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

template <class T>
void Leave(std::vector<T*>& list, T& item) {
    // Order-keeping: the join order breaks draw-order ties and picks the event system.
    std::erase(list, &item);
}

}  // namespace

void UiService::join(Canvas& c) {
    Join(canvases_, c);
    sortedStale_ = true;
}
void UiService::leave(Canvas& c) {
    Leave(canvases_, c);
    sortedStale_ = true;
}
void UiService::join(GraphicRaycaster& r) {
    Join(raycasters_, r);
}
void UiService::leave(GraphicRaycaster& r) {
    Leave(raycasters_, r);
}
void UiService::join(ScrollView& s) {
    Join(scrollViews_, s);
}
void UiService::leave(ScrollView& s) {
    Leave(scrollViews_, s);
}

void UiService::join(EventSystem& e) {
    Join(eventSystems_, e);
}
void UiService::leave(EventSystem& e) {
    Leave(eventSystems_, e);
}

}  // namespace engine
