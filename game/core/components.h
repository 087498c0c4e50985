#pragma once
// The components, tags and events of the entity world that core and several subsystems share:
// a unit's state, bases, the camera, with their fields in declared order. Each subsystem keeps
// the ones only it and the subsystems above it use in its own components.h (combat, abilities,
// battlefield, hub, tutorial); the interface entity's component is in interface_component.h.
// References to scene objects, transforms and components are ObjectRefs: the scene owns the
// objects, and a reference reads null once its object has been freed (merges and deaths free
// units that others still point at). A fresh component from Pool::Add has every field zero, false
// or null unless a default is given below; event producers rely on that for fields they leave out.
#include <vector>

#include "ecs/component.hpp"
#include "engine/scene/object_ref.h"
#include "game/core/enums.h"
#include "game/core/monster_visuals.h"

namespace engine {
class AnimationCurve;
class Animator;
class Camera;
class NavMeshAgent;
class SceneObject;
class Transform;
}  // namespace engine

namespace game {

class EcsInfoMB;
class HealthbarMB;

// ---- unit state ----

struct ViewComponent {
    int EntityNumber = 0;  // the entity's own id
    engine::ObjectRef<engine::SceneObject> GameObject;
    engine::ObjectRef<engine::SceneObject>
        Model;  // current level's model (a base: its BaseModelMB child)
    engine::ObjectRef<engine::Transform> Transform;
    engine::ObjectRef<::game::EcsInfoMB> EcsInfoMB;  // links the object back to the entity
    std::vector<MonsterVisualAndAnimations> VisualAndAnimations;  // one per level
    engine::ObjectRef<::game::HealthbarMB> HealthBarMB;
};
ECS_COMPONENT(ViewComponent, EntityNumber, GameObject, Model, Transform, EcsInfoMB,
              VisualAndAnimations, HealthBarMB)

struct Animable {
    engine::ObjectRef<engine::Animator> Animator;
    // The values the fight's systems last left in the animator's "isRunning", "Melee" and
    // "Range": 1 or 0, or -1 when not known (a new component; a controller assigned, which
    // restarts its parameters: whoever calls setController sets them back to -1). They let the
    // passes over hundreds of units leave unread the animators of those whose walking or
    // attacking did not change. Not dumped: they only repeat what the animator holds.
    signed char RunningSet = -1;
    signed char MeleeSet = -1;
    signed char RangeSet = -1;
    void ForgetSetValues() { RunningSet = MeleeSet = RangeSet = -1; }
};
ECS_COMPONENT(Animable, Animator)

struct UnitTag {};
ECS_COMPONENT(UnitTag)

struct Movable {
    engine::ObjectRef<engine::NavMeshAgent> NavMeshAgent;
};
ECS_COMPONENT(Movable, NavMeshAgent)

struct HealthComponent {
    float MaxValue = 0;
    float CurrentValue = 0;
};
ECS_COMPONENT(HealthComponent, MaxValue, CurrentValue)

struct ElementalComponent {
    ElementalType CurrentType = ElementalType::Default;
};
ECS_COMPONENT(ElementalComponent, CurrentType)

struct LevelComponent {
    int Value = 0;  // merge level, 1 and up
};
ECS_COMPONENT(LevelComponent, Value)

struct DamageComponent {
    float Value = 0;  // damage per hit
};
ECS_COMPONENT(DamageComponent, Value)

struct FractionComponent {
    bool isFriendly = false;  // the player's side
};
ECS_COMPONENT(FractionComponent, isFriendly)

struct DroppingGoldComponent {
    int GoldValue = 0;  // paid to the other side when this unit dies
};
ECS_COMPONENT(DroppingGoldComponent, GoldValue)

struct RangeUnitComponent {
    engine::ObjectRef<engine::Transform> FirePoint;  // from the model's FirePointMB
};
ECS_COMPONENT(RangeUnitComponent, FirePoint)

// Monster kind, one per unit.
struct VuvovComponent {};
ECS_COMPONENT(VuvovComponent)

struct TinkiComponent {};
ECS_COMPONENT(TinkiComponent)

struct SparkyComponent {};
ECS_COMPONENT(SparkyComponent)

struct BableComponent {};
ECS_COMPONENT(BableComponent)

struct SlevComponent {};
ECS_COMPONENT(SlevComponent)

// The unit stands on a board slot (bought, not yet on the field).
struct OnBoardUnitTag {};
ECS_COMPONENT(OnBoardUnitTag)

struct DeadTag {};
ECS_COMPONENT(DeadTag)

// ---- bases and camera ----

struct BaseTag {};
ECS_COMPONENT(BaseTag)

// An enemy base that is not active yet.
struct DisabledBaseTag {};
ECS_COMPONENT(DisabledBaseTag)

struct CameraComponent {
    engine::ObjectRef<engine::SceneObject> CameraObject;
    engine::ObjectRef<engine::SceneObject> HolderObject;
    engine::ObjectRef<engine::Transform> CameraTransform;
    engine::ObjectRef<engine::Transform> HolderTransform;
    engine::AnimationCurve* CameraAnimationCurve = nullptr;  // from CameraMB
    engine::ObjectRef<engine::Camera> Camera;
    bool isOnBoard = false;  // the camera has reached the board
};
ECS_COMPONENT(CameraComponent, CameraObject, HolderObject, CameraTransform, HolderTransform,
              CameraAnimationCurve, Camera, isOnBoard)

// ---- events ----

// Put on the enemy base entity itself; deleting it leaves the base.
struct ActivateEnemyBaseEvent {};
ECS_COMPONENT(ActivateEnemyBaseEvent)

}  // namespace game
