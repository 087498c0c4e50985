/*
 * Ties a scene object to its entity in both directions. Clip events reach OnAnimationEvent by name
 * and become DamagingEvents through the pools Init has fetched, while EntityBehind leads from a
 * collider to an entity number. Init has to run first: until then attacks log an error and raise
 * nothing, and lookups log an error and give kNone.
 */
#include "game/combat/ecs_info_mb.h"

#include <fmt/core.h>

#include "engine/physics/collider.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_object.h"
#include "game/combat/combat_effects.h"
#include "game/combat/components.h"
#include "game/core/components.h"

namespace game {

// Both entity fields get the same number, but GetEntity and the attacks read _objectEntity, so a
// later write to Entity does not redirect hits. The world and its pools are kept as plain pointers
// and have to stay valid for as long as this script attacks.
void EcsInfoMB::Init(ecs::World* world, int objectEntity) {
    _world = world;
    _objectEntity = objectEntity;
    Entity = objectEntity;
    _targetablePool = &world->GetPool<Targetable>();
    _damagingEventPool = &world->GetPool<DamagingEvent>();
    _damageComponentPool = &world->GetPool<DamageComponent>();
}

// The world is tested first because the pool pointers used next are null until Init sets them
// along with it.
bool EcsInfoMB::AttackReady(const char* operation) {
    if (!_world) {
        engine().log().error(fmt::format(
            "EcsInfoMB.{} on '{}': Init has not run, so the hit has no entity to come from; only "
            "objects built by the battle set-up or the monster spawner attack",
            operation, object().name()));
        return false;
    }
    if (!_targetablePool->Has(_objectEntity) || !_damageComponentPool->Has(_objectEntity)) {
        engine().log().error(fmt::format(
            "EcsInfoMB.{} on '{}': entity {} has no Targetable or DamageComponent, so it cannot "
            "attack; the attack clips belong on units",
            operation, object().name(), _objectEntity));
        return false;
    }
    return true;
}

// The damage is read once, so each victim is sent the same unscaled value. A melee list of 4, 4, 9
// raises three events, two of them for 4; an empty list raises none.
void EcsInfoMB::DealMeleeDamage() {
    if (!AttackReady("DealMeleeDamage")) return;
    const float damage = _damageComponentPool->Get(_objectEntity).Value;
    // A copy: the list may change while events are made (it does not today). One list for
    // every unit's swings, kept from swing to swing, so that a unit's first swing in a fight
    // costs no allocation either.
    static std::vector<int> hit;
    const std::vector<int>& inZone = _targetablePool->Get(_objectEntity).EntitysInMeleeZone;
    hit.assign(inZone.begin(), inZone.end());
    for (int victim : hit)
        _damagingEventPool->Add(_world->NewEntity()).Invoke(victim, _objectEntity, damage);
}

void EcsInfoMB::DealHitscanDamage() {
    if (!AttackReady("DealHitscanDamage")) return;
    const Targetable& t = _targetablePool->Get(_objectEntity);
    // Raised even when TargetEntity is kNone, an event that DamagingEventSystem drops; the test
    // below only decides whether a shot is drawn.
    _damagingEventPool->Add(_world->NewEntity())
        .Invoke(t.TargetEntity, _objectEntity, _damageComponentPool->Get(_objectEntity).Value);
    if (t.TargetEntity == ecs::kNone || !t.TargetObject) return;
    auto& ranged = _world->GetPool<RangeUnitComponent>();
    engine::Transform* firePoint =
        ranged.Has(_objectEntity) ? ranged.Get(_objectEntity).FirePoint : nullptr;
    // Without a fire point the shot starts 1.3 above the object's own position: an object at (2,
    // 0, 5) shoots from (2, 1.3, 5).
    const engine::Vec3 from =
        firePoint ? firePoint->position() : transform().position() + engine::Vec3(0, 1.3f, 0);
    ShowShot(engine(), from, *t.TargetObject);
}

// Any other name is ignored without a message, so renaming the event in a clip silently ends that
// attack's damage.
void EcsInfoMB::OnAnimationEvent(const std::string& function) {
    if (function == "DealMeleeDamage")
        DealMeleeDamage();
    else if (function == "DealHitscanDamage")
        DealHitscanDamage();
}

EcsInfoMB* EcsInfoMB::Of(const engine::SceneObject& object) {
    return object.getComponent<EcsInfoMB>();
}

int EcsInfoMB::EntityBehind(const engine::Collider& collider, const char* reader) {
    engine::SceneObject& o = collider.object();
    EcsInfoMB* info = Of(o);
    if (!info) {
        collider.engine().log().error(fmt::format(
            "{}: collider object '{}' carries no EcsInfoMB, so it has no entity; put the EcsInfoMB "
            "on the object that holds the unit's or base's colliders",
            reader, o.name()));
        return ecs::kNone;
    }
    // Tested before GetEntity, which would otherwise hand back its initial kNone with nothing in
    // the log.
    if (!info->initialised()) {
        collider.engine().log().error(fmt::format(
            "{}: the EcsInfoMB of '{}' was never given its entity (Init did not run); only objects "
            "built by the battle set-up or the monster spawner are linked",
            reader, o.name()));
        return ecs::kNone;
    }
    return info->GetEntity();
}

}  // namespace game
