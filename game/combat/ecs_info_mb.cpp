#include "game/combat/ecs_info_mb.h"

#include <fmt/format.h>

#include "engine/physics/collider.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_object.h"

namespace game {

void EcsInfoMB::Init(ecs::World* world, int objectEntity) {
    _world = world;
    _objectEntity = objectEntity;
    Entity = objectEntity;
    _targetablePool = &world->GetPool<Targetable>();
    _damagingEventPool = &world->GetPool<DamagingEvent>();
    _damageComponentPool = &world->GetPool<DamageComponent>();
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
