#pragma once
// The hub's events: a new card, the battle deck, a card drag.
// References to scene objects, transforms and components are ObjectRefs (they read null once
// the object is freed); a fresh component from Pool::Add has every field zero, false or null
// unless a default is given below.
#include "ecs/component.hpp"
#include "engine/core/vec.h"
#include "engine/scene/object_ref.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace game {

class CardInfo;

struct NewMonster {
    engine::ObjectRef<::game::CardInfo> cardInfo;  // the reward card
};
ECS_COMPONENT(NewMonster, cardInfo)

struct PlayableDeckEvent {};
ECS_COMPONENT(PlayableDeckEvent)

struct DragCardEvent {
    engine::ObjectRef<engine::SceneObject> CardObject;
    engine::Vec3 DefaultPos{0, 0, 0};
    engine::ObjectRef<engine::Transform> DefaultParent;
    float timerDrag = 0;
};
ECS_COMPONENT(DragCardEvent, CardObject, DefaultPos, DefaultParent, timerDrag)

}  // namespace game
