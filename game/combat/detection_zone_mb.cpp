/*
 * Turns trigger reports into edits of the owner's detected list. Accept yields the entity behind a
 * collider, OwnerWorld and OwnerTargetable lead to the list, and a kNone or null on the way drops
 * the report.
 */
#include "game/combat/detection_zone_mb.h"

#include "engine/scene/scene_object.h"
#include "game/combat/components.h"
#include "game/combat/ecs_info_mb.h"
#include "game/core/components.h"

namespace game {

EcsInfoMB* DetectionZoneMB::FindOwnerInfo() {
    return object().getComponentInParent<EcsInfoMB>();
}

void DetectionZoneMB::OnTriggerEnter(engine::Collider& other) {
    const int entity = Accept(other);
    if (entity == ecs::kNone) return;
    ecs::World* world = OwnerWorld();
    if (!world) return;
    _world = world;
    if (world->GetPool<DeadTag>().Has(entity)) return;
    if (Targetable* t = OwnerTargetable(world->GetPool<Targetable>(), _ecsInfoMB->GetEntity()))
        t->AddDetected(entity);
}

// DeadTag is not tested here, unlike on entering, so a body that died inside the zone can still
// have its entry removed.
void DetectionZoneMB::OnTriggerExit(engine::Collider& other) {
    const int entity = Accept(other);
    if (entity == ecs::kNone) return;
    ecs::World* world = OwnerWorld();
    if (!world) return;
    _world = world;
    if (Targetable* t = OwnerTargetable(world->GetPool<Targetable>(), _ecsInfoMB->GetEntity()))
        t->RemoveDetected(entity);
}

}  // namespace game
