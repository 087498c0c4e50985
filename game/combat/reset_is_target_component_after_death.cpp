/*
 * Follows each dead target's list of attackers to their Targetable, takes the dead entity out
 * there, then drops the IsTarget. _deadTargetEntity carries the dead entity from Run to
 * ClearTargetableComponent, so it must be set before that call.
 */
#include "game/combat/reset_is_target_component_after_death.h"

#include <algorithm>

namespace game {

namespace {

// Erases one match and keeps the order: removing 7 from {7, 3, 7} leaves {3, 7}. A value not in
// the list changes nothing.
void RemoveFirst(std::vector<int>& list, int entity) {
    if (auto it = std::find(list.begin(), list.end(), entity); it != list.end()) list.erase(it);
}

}  // namespace

void ResetIsTargetComponentAfterDeath::Run() {
    for (ecs::Entity dead : deadTargets) {
        _deadTargetEntity = dead;
        // A copy (clearing reads pools), into a list kept from one death to the next.
        const std::vector<int>& list = isTargets->Get(dead).OfEntitys;
        _of.assign(list.begin(), list.end());
        for (int entity : _of) ClearTargetableComponent(entity);
        isTargets->Get(dead).OfEntitys.clear();
        _deadTargetEntity = ecs::kNone;
        isTargets->Del(dead);
    }
}

void ResetIsTargetComponentAfterDeath::ClearTargetableComponent(int entity) {
    if (!targetables->Has(entity)) return;
    Targetable& t = targetables->Get(entity);
    t.TargetObject = nullptr;
    t.TargetEntity = ecs::kNone;
    t.RemoveDetected(_deadTargetEntity);
    RemoveFirst(t.EntitysInMeleeZone, _deadTargetEntity);
    RemoveFirst(t.EntitysInRangeZone, _deadTargetEntity);
}

}  // namespace game
