/*
 * Shared groundwork for zones that report bodies to their owner's entity. Accept turns a collider
 * into the other side's entity, OwnerWorld gives the world to write to, and OwnerTargetable finds
 * the lists to change. All of them lean on what Resolve stored, and each signals failure by its
 * return value, kNone or null, which callers must check.
 */
#include "game/combat/zone_mb.h"

#include <fmt/core.h>

#include "engine/physics/collider.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_object.h"
#include "game/combat/components.h"
#include "game/combat/ecs_info_mb.h"

namespace game {

void ZoneMB::Resolve() {
    if (resolved_) return;
    // Set before the lookups, so they run once even when no EcsInfoMB is found; Resolve does not
    // try again.
    resolved_ = true;
    // The owner must be settled first, since FindOwnerInfo and the tag choice below both read it.
    // A zone without a parent counts as its own owner.
    if (!_mainGameObject) {
        engine::Transform* parent = transform().parent();
        _mainGameObject = parent ? &parent->object() : &object();
    }
    if (!_ecsInfoMB) _ecsInfoMB = FindOwnerInfo();
    _targetTag = _mainGameObject->compareTag(_enemyTag) ? _friendlyTag : _enemyTag;
}

EcsInfoMB* ZoneMB::FindOwnerInfo() {
    return EcsInfoMB::Of(*_mainGameObject);
}

ecs::World* ZoneMB::OwnerWorld() {
    if (!_ecsInfoMB) {
        engine().log().error(fmt::format(
            "{} on '{}': its owner '{}' carries no EcsInfoMB, so the zone has no entity to report "
            "to; put the EcsInfoMB on the unit's or base's main object",
            zoneName(), object().name(), _mainGameObject->name()));
        return nullptr;
    }
    // Having the component is not enough: until Init has run there is no world to hand out.
    if (!_ecsInfoMB->initialised()) {
        engine().log().error(fmt::format(
            "{} on '{}': the EcsInfoMB of '{}' was never given its entity (Init did not run), so "
            "the report is dropped; only objects built by the battle set-up or the monster "
            "spawner are linked",
            zoneName(), object().name(), _ecsInfoMB->object().name()));
        return nullptr;
    }
    return _ecsInfoMB->GetWorld();
}

Targetable* ZoneMB::OwnerTargetable(ecs::Pool<Targetable>& pool, int owner) {
    if (pool.Has(owner)) return &pool.Get(owner);
    engine().log().error(fmt::format(
        "{} on '{}': its owner '{}' (entity {}) has no Targetable to list bodies in; this zone "
        "belongs on a unit",
        zoneName(), object().name(), _mainGameObject->name(), owner));
    return nullptr;
}

int ZoneMB::Accept(engine::Collider& other) {
    Resolve();
    if (other.isTrigger()) return ecs::kNone;
    // Tested before the entity lookup, so bodies with another tag are dropped without an error in
    // the log.
    if (!other.object().compareTag(_targetTag)) return ecs::kNone;
    return EcsInfoMB::EntityBehind(other, zoneName());
}

}  // namespace game
