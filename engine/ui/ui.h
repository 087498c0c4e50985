#pragma once
// Installs the UI on an engine: the Sprite asset kind, the UI service (layout and pointer
// events each frame), the tween service and the analytics service, and the screen locator that
// lets scripted runs tap widgets by name. Windowed and headless runs call it alike, before
// the first scene loads. A second call does nothing.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/runtime/service.h"

namespace engine {

class Canvas;
class Engine;
class EventSystem;
class GraphicRaycaster;
class Scene;
class SceneObject;
class ScrollView;
struct RaycastResult;

void InstallUi(Engine& engine);

// Knows the active canvases, raycasters and event systems: each joins when it becomes active
// and enabled and leaves when it stops being so (deactivated, disabled, destroyed), so no frame
// looks for them in the scene. In the input stage it runs the current event system against
// the widgets as last drawn; once a frame, after scripts and tweens (the animate stage), it lays
// out the canvases that changed, so that what is drawn is up to date. A canvas nobody touched
// costs one comparison walk of its widgets, no layout; widgets that code only moved adopt their
// position without one.
class UiService : public Service {
public:
    explicit UiService(Engine& engine);
    // The engine's UI service, or nullptr when InstallUi has not run.
    static UiService* Of(Engine& engine);

    void input() override;
    void animate(float dt) override;
    void sceneLoaded(Scene& scene) override;
    // Lays out every canvas whose widgets changed since its last layout.
    void layoutAll();

    // Active canvases in draw order: sortingOrder, then the order in which they became active.
    const std::vector<Canvas*>& canvases();
    // The first active and enabled event system (the one that takes the pointer), or nullptr.
    EventSystem* eventSystem() const;
    // Raycast-target graphics under a screen point across every raycaster, front-most canvas
    // first.
    std::vector<RaycastResult> raycastAll(Vec2 screen);

    // The object of a shared canvas (Canvas::Shared) by name, while it is alive in `scene`.
    SceneObject* sharedCanvas(Scene& scene, const std::string& name) const;
    void setSharedCanvas(const std::string& name, SceneObject& object);

    void join(Canvas& c);
    void leave(Canvas& c);
    void join(GraphicRaycaster& r);
    void leave(GraphicRaycaster& r);
    void join(EventSystem& e);
    void leave(EventSystem& e);
    void join(ScrollView& s);
    void leave(ScrollView& s);

    // What a ReportedSubtree says changed: the subtree of the object `subtree`, or only the
    // widget on the object `part` in it (0: the whole subtree). The canvases take the reports at
    // their next layout; layoutAll forgets them once every canvas has.
    // `hint`: where the subtree's canvas last had it among its nodes (checked before use).
    struct Report {
        unsigned long long subtree, part;
        unsigned hint;
    };
    void report(unsigned long long subtree, unsigned long long part, unsigned hint) {
        reports_.push_back({subtree, part, hint});
    }
    // The reports not yet forgotten, in the order made (one may be there more than once).
    const std::vector<Report>& reports() const { return reports_; }

private:
    Engine& engine_;
    std::vector<Canvas*> canvases_;  // join order
    std::vector<Canvas*> sorted_;    // draw order, rebuilt when stale
    std::vector<int> sortedOrders_;  // sortingOrder of sorted_ when it was built
    bool sortedStale_ = true;
    std::vector<GraphicRaycaster*> raycasters_;
    std::vector<EventSystem*> eventSystems_;
    std::vector<ScrollView*> scrollViews_;
    std::vector<Report> reports_;
    std::vector<std::pair<std::string, unsigned long long>> shared_;  // name, object id
};

}  // namespace engine
