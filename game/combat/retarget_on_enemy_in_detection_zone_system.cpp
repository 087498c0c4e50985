#include "game/combat/retarget_on_enemy_in_detection_zone_system.h"

#include "engine/scene/scene_object.h"
#include "game/combat/targeting_system.h"

namespace game {

void RetargetOnEnemyInDetectionZoneSystem::Run() {
    for (ecs::Entity unit : units) {
        Targetable& t = targetables->Get(unit);
        if (t.EntitysInDetectionZone.empty()) continue;
        t.TargetEntity = t.EntitysInDetectionZone.front();
        t.TargetObject = MainObjectOf(*views, t.TargetEntity);
    }
}

}  // namespace game
