/*
 * Keeps the owner's zone lists in step with the trigger reports. Accept turns a collider into an
 * entity or none, OwnerTargetable looks up the owner's component, and the subclass's List picks
 * the vector to change. The pool pointer is usable only after SetHash has succeeded, so both
 * handlers test _isHashed first.
 */
#include "game/combat/attack_zones_mb.h"

#include <algorithm>

#include "game/combat/components.h"
#include "game/combat/ecs_info_mb.h"

namespace game {

bool AttackZoneMB::SetHash() {
    ecs::World* world = OwnerWorld();
    if (!world) return false;
    _world = world;
    _objectEntity = _ecsInfoMB->GetEntity();
    _targetablePool = &world->GetPool<Targetable>();
    // Set last, so a failed attempt leaves it false and the next accepted entering body tries
    // again.
    _isHashed = true;
    return true;
}

void AttackZoneMB::OnTriggerEnter(engine::Collider& other) {
    const int entity = Accept(other);
    if (entity == ecs::kNone) return;
    if (!_isHashed && !SetHash()) return;
    if (Targetable* t = OwnerTargetable(*_targetablePool, _objectEntity))
        List(*t).push_back(entity);
}

void AttackZoneMB::OnTriggerExit(engine::Collider& other) {
    const int entity = Accept(other);
    if (entity == ecs::kNone) return;
    // Nothing was ever listed before the first accepted entering report.
    if (!_isHashed) return;
    if (Targetable* t = OwnerTargetable(*_targetablePool, _objectEntity)) {
        std::vector<int>& list = List(*t);
        // An entity may be missing from the list, and erasing end() is not allowed.
        if (auto it = std::find(list.begin(), list.end(), entity); it != list.end()) list.erase(it);
    }
}

std::vector<int>& MeleeZoneMB::List(Targetable& t) {
    return t.EntitysInMeleeZone;
}

std::vector<int>& RangeZoneMB::List(Targetable& t) {
    return t.EntitysInRangeZone;
}

}  // namespace game
