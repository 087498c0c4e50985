/*
 * Gives units a target entity and the scene object that goes with it. Run carries the candidate in
 * the shared field targetEntity: the detection list fills it first, SetTargetEntityAsBase only if
 * it is still unset, and both the target's IsTarget list and the unit's Targetable are then
 * written from it.
 */
#include "game/combat/targeting_system.h"

#include <algorithm>

#include "engine/scene/scene_object.h"

namespace game {

engine::ObjectRef<engine::SceneObject> MainObjectOf(ecs::Pool<ViewComponent>& views, int entity) {
    if (!views.Has(entity)) return nullptr;
    const engine::ObjectRef<engine::SceneObject>& main = views.Get(entity).GameObject;
    return main.get() ? main : nullptr;
}

void TargetingSystem::Run() {
    for (ecs::Entity unit : units) {
        // A unit aimed at a base falls through, so a body entering its zone replaces the base:
        // aimed at base 7 with zone {12, 15}, it turns to 12.
        if (CheckTargetIsExistAndIsNotBase(targetables->Get(unit).TargetEntity)) continue;
        const std::vector<int>& inZone = targetables->Get(unit).EntitysInDetectionZone;
        if (!inZone.empty()) targetEntity = inZone.front();
        if (GameState::isNullableEntity(targetEntity)) SetTargetEntityAsBase(unit);
        if (GameState::isNullableEntity(targetEntity)) {
            untargetables->Add(unit);
            continue;
        }
        AddIsTargetComponent(targetEntity, unit);
        Targetable& t = targetables->Get(unit);
        t.TargetEntity = targetEntity;
        t.TargetObject = MainObjectOf(*views, targetEntity);
        // Without this reset the next unit with an empty zone would inherit this target instead of
        // its base.
        ClearTargetEntityField();
    }
}

bool TargetingSystem::CheckTargetIsExistAndIsNotBase(int entity) {
    return !GameState::isNullableEntity(entity) && !bases->Has(entity);
}

void TargetingSystem::SetTargetEntityAsBase(int targetabelEntity) {
    targetEntity = fractions->Get(targetabelEntity).isFriendly ? state->GetEnemyBaseEntity()
                                                               : state->GetPlayerBaseEntity();
}

void TargetingSystem::AddIsTargetComponent(int entity, int addedEntity) {
    const bool fresh = !isTargets->Has(entity);
    std::vector<int>& of =
        fresh ? isTargets->Add(entity).OfEntitys : isTargets->Get(entity).OfEntitys;
    // The swap hands the new, empty list the prepared one's storage; the empty one is then popped.
    if (fresh && !state->AttackerListsAhead.empty()) {
        of.swap(state->AttackerListsAhead.back());
        state->AttackerListsAhead.pop_back();
    }
    if (std::find(of.begin(), of.end(), addedEntity) == of.end()) of.push_back(addedEntity);
}

}  // namespace game
