/*
 * Adds the combat script types to the global component registry, each under its class name.
 */
#include "game/combat/register.h"

#include "engine/scene/registry.h"
#include "game/combat/attack_zones_mb.h"
#include "game/combat/base_damaging_zone_mb.h"
#include "game/combat/detection_zone_mb.h"
#include "game/combat/ecs_info_mb.h"
#include "game/combat/healthbar_mb.h"
#include "game/combat/progress_mb.h"

namespace game {

void RegisterCombat() {
    auto& r = engine::ComponentRegistry::Global();
    // Content finds a script by this string, so renaming the class alone must leave the string as
    // it is.
    r.add<EcsInfoMB>("EcsInfoMB");
    r.add<HealthbarMB>("HealthbarMB");
    r.add<ProgressMB>("ProgressMB");
    r.add<DetectionZoneMB>("DetectionZoneMB");
    r.add<MeleeZoneMB>("MeleeZoneMB");
    r.add<RangeZoneMB>("RangeZoneMB");
    r.add<BaseDamagingZoneMB>("BaseDamagingZoneMB");
}

}  // namespace game
