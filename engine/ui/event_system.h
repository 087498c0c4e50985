#pragma once
// Pointer events for the UI: one per scene. Each frame (the engine's input stage) it turns the
// pointer's press and release into button clicks and scroll-view drags.
//
// A press goes to the nearest Button (and, separately, ScrollView) at or above the front-most
// raycast hit. Releasing over the same interactable button clicks it; releasing elsewhere
// clicks nothing. Moving the pointer more than dragThreshold pixels while pressed over a scroll
// view starts a drag that scrolls it, and the press no longer counts as a click.
#include "engine/content/fields.h"
#include "engine/scene/component.h"
#include "engine/ui/widgets.h"

namespace engine {

class UiService;

class EventSystem : public Component {
public:
    float dragThreshold = 10;  // screen pixels
    static void Fields(FieldList<EventSystem>& f) {
        f("dragThreshold", &EventSystem::dragThreshold);
    }

    // The one that takes the pointer: the first active and enabled event system (the UI
    // service's; without one, the first found in the scene).
    static EventSystem* Current(Scene& scene);
    // Processes the engine's pointer state for this frame (called by the UI service).
    void process();

    // The button pressed and not yet released (nullptr if none, or once it is gone).
    Button* pressedButton() const;
    bool dragging() const { return dragging_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    UiService* ui_ = nullptr;
    unsigned long long pressedButton_ = 0;  // object ids: the widgets may be destroyed meanwhile
    unsigned long long pressedScroll_ = 0;
    Vec2 pressPosition_{0, 0};
    Vec2 lastPosition_{0, 0};
    bool dragging_ = false;
};

}  // namespace engine
