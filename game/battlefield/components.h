#pragma once
// The battlefield's components and events: a unit's body, gold income, enemy spawners, input,
// spawning, merging and dragging.
// References to scene objects, transforms and components are ObjectRefs (they read null once
// the object is freed); a fresh component from Pool::Add has every field zero, false or null
// unless a default is given below.
#include <vector>

#include "ecs/component.hpp"
#include "engine/core/math.h"
#include "engine/scene/object_ref.h"
#include "game/core/enums.h"
#include "game/core/monster_visuals.h"

namespace engine {
class EventSystem;
class GraphicRaycaster;
class Rigidbody;
class SceneObject;
class Transform;
}  // namespace engine

namespace game {

class BaseTagMB;

// ---- unit body, bases, input ----

struct PhysicsComponent {
    engine::ObjectRef<engine::Rigidbody> Rigidbody;
};
ECS_COMPONENT(PhysicsComponent, Rigidbody)

struct GoldAddingComponent {
    int Modifier = 0;  // from BaseTagMB.GoldAddingModifier
};
ECS_COMPONENT(GoldAddingComponent, Modifier)

struct MonsterSpawner {
    engine::ObjectRef<::game::BaseTagMB> MonsterSpawnerInfo;  // spawn point and squads
    int ActualSquad = 0;  // index of the squad the base buys next
};
ECS_COMPONENT(MonsterSpawner, MonsterSpawnerInfo, ActualSquad)

struct InputComponent {
    engine::ObjectRef<engine::GraphicRaycaster> Raycaster;
    // Pointer data of each interface raycast: the screen point (pixels, origin bottom-left).
    engine::Vec2 PointerEventData{0, 0};
    engine::ObjectRef<engine::EventSystem> EventSystem;
};
ECS_COMPONENT(InputComponent, Raycaster, PointerEventData, EventSystem)

// ---- events ----

struct MonsterSpawnEvent {
    engine::Vec3 SpawnPoint{0, 0, 0};
    engine::Quat Direction{0, 0, 0, 0};  // zero like every fresh event field; producers set it
    bool isFriendly = false;
    int Cost = 0;
    int Level = 0;
    float Damage = 0;
    float Health = 0;
    float MoveSpeed = 0;
    ElementalType Elemental = ElementalType::Default;
    MonstersID::Value MonsterID = MonstersID::Value::Default;
    std::vector<MonsterVisualAndAnimations> VisualAndAnimations;
    engine::ObjectRef<engine::Transform> Holder;  // the board slot of a bought monster
    void Invoke(const engine::Vec3& spawnPoint, const engine::Quat& direction, bool friendly,
                int cost, int level, float damage, float health, float moveSpeed,
                ElementalType elemental, MonstersID::Value monsterID,
                std::vector<MonsterVisualAndAnimations> visualAndAnimations,
                engine::Transform* holder);  // components.cpp
};
ECS_COMPONENT(MonsterSpawnEvent, SpawnPoint, Direction, isFriendly, Cost, Level, Damage, Health,
              MoveSpeed, Elemental, MonsterID, VisualAndAnimations, Holder)

struct MergeUnitEvent {
    int EntityfirstUnit = 0;   // the dragged unit
    int EntitysecondUnit = 0;  // the unit it was dropped on
};
ECS_COMPONENT(MergeUnitEvent, EntityfirstUnit, EntitysecondUnit)

// On the input entity, together with DragAndDropUnitComponent.
struct TouchEvent {};
ECS_COMPONENT(TouchEvent)

struct DragAndDropUnitComponent {
    int entity = 0;  // the dragged unit
    engine::Vec3 defaultPos{0, 0, 0};
    engine::Quat defaultRot{0, 0, 0, 0};
    engine::ObjectRef<engine::Transform> defaultParent;
    engine::ObjectRef<engine::SceneObject> unit;
};
ECS_COMPONENT(DragAndDropUnitComponent, entity, defaultPos, defaultRot, defaultParent, unit)

struct DragWaitEvent {
    engine::ObjectRef<engine::SceneObject> CardObject;
    engine::Vec3 DefaultPos{0, 0, 0};
    engine::ObjectRef<engine::Transform> DefaultParent;
    float timerDrag = 0;  // seconds left before the press becomes a drag
    engine::Vec3 dragPosition{0, 0, 0};
};
ECS_COMPONENT(DragWaitEvent, CardObject, DefaultPos, DefaultParent, timerDrag, dragPosition)

}  // namespace game
