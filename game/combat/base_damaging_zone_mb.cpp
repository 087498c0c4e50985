/*
 * Raises one DamagingEvent on a new entity for each accepted entering body, once the world, base
 * entity and pool are cached.
 */
#include "game/combat/base_damaging_zone_mb.h"

#include "game/combat/components.h"
#include "game/combat/ecs_info_mb.h"

namespace game {

bool BaseDamagingZoneMB::SetHash() {
    ecs::World* world = OwnerWorld();
    if (!world) return false;
    _world = world;
    _objectEntity = _ecsInfoMB->GetEntity();
    _damagingEventPool = &world->GetPool<DamagingEvent>();
    _isHashed = true;
    return true;
}

void BaseDamagingZoneMB::OnTriggerEnter(engine::Collider& other) {
    const int entity = Accept(other);
    if (entity == ecs::kNone) return;
    if (!_isHashed && !SetHash()) return;
    // The two-argument Invoke leaves DamageValue alone; for a base, the damage system works the
    // amount out from the unit's level.
    _damagingEventPool->Add(_world->NewEntity()).Invoke(_objectEntity, entity);
}

}  // namespace game
