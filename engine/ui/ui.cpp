#include "engine/ui/ui.h"

#include "engine/analytics/analytics.h"
#include "engine/runtime/engine.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/sprite.h"

namespace engine {

void InstallUi(Engine& engine) {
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

void UiService::layoutAll() {
    if (Scene* s = engine_.scene())
        for (Canvas* c : Canvas::All(*s)) c->ForceLayout();
}

void UiService::input() {
    layoutAll();
    if (Scene* s = engine_.scene())
        if (EventSystem* e = EventSystem::Current(*s)) e->process();
}

void UiService::animate(float) {
    layoutAll();
}

void UiService::sceneLoaded(Scene&) {
    layoutAll();
}

}  // namespace engine
