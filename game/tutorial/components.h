#pragma once
// The tutorial overlay's component, on the interface entity.
// References to scene objects, transforms and components are ObjectRefs (they read null once
// the object is freed); a fresh component from Pool::Add has every field zero, false or null
// unless a default is given below.
#include "ecs/component.hpp"
#include "engine/scene/object_ref.h"

namespace engine {
class RectTransform;
class Text;
class Transform;
}  // namespace engine

namespace game {

struct TutorialComponent {
    engine::ObjectRef<engine::Transform> Panel;    // TutorialPanelMB
    engine::ObjectRef<engine::Transform> Hand;     // TutorialHandMB
    engine::ObjectRef<engine::Transform> Focus;    // TutorialFocusMB
    engine::ObjectRef<engine::Transform> Message;  // TutorialMessageMB
    engine::ObjectRef<engine::RectTransform> MessageRectTransform;
    engine::ObjectRef<engine::Text> MessageText;
};
ECS_COMPONENT(TutorialComponent, Panel, Hand, Focus, Message, MessageRectTransform, MessageText)

}  // namespace game
