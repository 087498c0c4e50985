#include "game/combat/retarget_on_enemy_in_detection_zone_system.h"

#include "game/combat/targeting_system.h"

namespace game {

void RetargetOnEnemyInDetectionZoneSystem::Run() {
    for (ecs::Entity unit : units) {
        Targetable& t = targetables->Get(unit);
        if (t.EntitysInDetectionZone.empty()) continue;
        const int first = t.EntitysInDetectionZone.front();
        // Already aimed at it: an entity's main object is recorded once, when it is built, so
        // a living target object is the one its view holds (one that has been freed reads null
        // and is looked up again, to read null or the view's).
        if (t.TargetEntity == first && t.TargetObject) continue;
        t.TargetEntity = first;
        t.TargetObject = MainObjectOf(*views, first);
    }
}

}  // namespace game
