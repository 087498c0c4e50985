#pragma once
// The fight's components and events: targeting, fight state, damage, death, the shields and
// explosions damage reads, and the battle's end.
// References to scene objects, transforms and components are ObjectRefs (they read null once
// the object is freed); a fresh component from Pool::Add has every field zero, false or null
// unless a default is given below.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "ecs/component.hpp"
#include "ecs/fwd.hpp"
#include "engine/scene/object_ref.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace game {

// ---- targeting and fight state ----

struct Targetable {
    engine::ObjectRef<engine::SceneObject> TargetObject;
    int TargetEntity = ecs::kNone;  // none when the component is added
    // A stamp of EntitysInDetectionZone, renewed by the three writers below (whoever changes the
    // list otherwise calls DetectionChanged()). The retarget pass keeps the stamp it last looked
    // at, so a unit whose zone nobody entered or left since is not read beyond these fields.
    // Never 0; wraps after 65,535 changes, far more than a zone sees between two frames. Not
    // dumped (it says nothing about the fight).
    std::uint16_t DetectionStamp = 1;
    std::uint16_t DetectionStampSeen = 0;  // the retarget pass's; 0: not looked at yet
    int DetectionFirstSeen = ecs::kNone;   // the retarget pass's: the list's first entry then
    void DetectionChanged() {
        if (++DetectionStamp == 0) DetectionStamp = 1;
    }
    std::vector<int> EntitysInDetectionZone;
    void AddDetected(int entity) {
        EntitysInDetectionZone.push_back(entity);
        DetectionChanged();
    }
    // Takes out the first entry of `entity`; false, and the stamp kept, when there is none.
    bool RemoveDetected(int entity) {
        auto& list = EntitysInDetectionZone;
        const auto it = std::find(list.begin(), list.end(), entity);
        if (it == list.end()) return false;
        list.erase(it);
        DetectionChanged();
        return true;
    }
    void ClearDetected() {
        if (EntitysInDetectionZone.empty()) return;
        EntitysInDetectionZone.clear();
        DetectionChanged();
    }
    std::vector<int> EntitysInMeleeZone;
    std::vector<int> EntitysInRangeZone;
    engine::ObjectRef<engine::SceneObject> MeleeZone;
    engine::ObjectRef<engine::SceneObject> RangeZone;
};
ECS_COMPONENT(Targetable, TargetObject, TargetEntity, EntitysInDetectionZone, EntitysInMeleeZone,
              EntitysInRangeZone, MeleeZone, RangeZone)

struct IsTarget {
    std::vector<int> OfEntitys;  // the entities that have this one as their target
};
ECS_COMPONENT(IsTarget, OfEntitys)

struct UntargetableTag {};
ECS_COMPONENT(UntargetableTag)

struct InFightTag {};
ECS_COMPONENT(InFightTag)

struct IsForcedStoppedTag {};
ECS_COMPONENT(IsForcedStoppedTag)

struct BableProtectionComponent {
    bool isWork = false;
    float ProtectionValue = 0;           // shield amount
    float TimerToClearCurrentValue = 0;  // seconds left
    float TimerToClearMaxValue = 0;      // timer length, seconds
};
ECS_COMPONENT(BableProtectionComponent, isWork, ProtectionValue, TimerToClearCurrentValue,
              TimerToClearMaxValue)

struct ExplosionComponent {
    int OwnerEntity = 0;  // the Sparky that exploded
    bool isCausedDamage = false;
};
ECS_COMPONENT(ExplosionComponent, OwnerEntity, isCausedDamage)

// ---- events ----

struct DamagingEvent {
    int UndergoEntity = 0;   // takes the damage
    int DamagingEntity = 0;  // deals it
    float DamageValue = 0;   // explicit amount; 0 when none is given
    // Keeps DamageValue as it is (0 on a fresh event).
    void Invoke(int undergoEntity, int damagingEntity) {
        UndergoEntity = undergoEntity;
        DamagingEntity = damagingEntity;
    }
    void Invoke(int undergoEntity, int damagingEntity, float damageValue) {
        UndergoEntity = undergoEntity;
        DamagingEntity = damagingEntity;
        DamageValue = damageValue;
    }
};
ECS_COMPONENT(DamagingEvent, UndergoEntity, DamagingEntity, DamageValue)

struct DieEvent {
    int DyingEntity = 0;
    bool WithoutGold = false;  // true suppresses the gold drop
    void Invoke(int dyingEntity, bool withoutGold) {
        DyingEntity = dyingEntity;
        WithoutGold = withoutGold;
    }
};
ECS_COMPONENT(DieEvent, DyingEntity, WithoutGold)

struct DropGoldEvent {
    int DropGoldEntity = 0;  // the dead unit whose DroppingGoldComponent is paid out
    void Invoke(int dropGoldEntity) { DropGoldEntity = dropGoldEntity; }
};
ECS_COMPONENT(DropGoldEvent, DropGoldEntity)

struct CreateSparkyExplosionEvent {
    int SparkyEntity = 0;
    void Invoke(int sparkyEntity) { SparkyEntity = sparkyEntity; }
};
ECS_COMPONENT(CreateSparkyExplosionEvent, SparkyEntity)

struct CreateTinkiThunderboltEvent {
    int TinkiEntity = 0;
    int TargetEntity = 0;
    void Invoke(int tinkiEntity, int targetEntity) {
        TinkiEntity = tinkiEntity;
        TargetEntity = targetEntity;
    }
};
ECS_COMPONENT(CreateTinkiThunderboltEvent, TinkiEntity, TargetEntity)

struct WinEvent {};
ECS_COMPONENT(WinEvent)

struct LoseEvent {};
ECS_COMPONENT(LoseEvent)

struct RewardComponentEvent {};
ECS_COMPONENT(RewardComponentEvent)

}  // namespace game
