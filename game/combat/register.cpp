#include "game/combat/register.h"

#include "engine/scene/registry.h"
#include "game/combat/ecs_info_mb.h"
#include "game/combat/healthbar_mb.h"

namespace game {

void RegisterCombat() {
    auto& r = engine::ComponentRegistry::Global();
    r.add<EcsInfoMB>("EcsInfoMB");
    r.add<HealthbarMB>("HealthbarMB");
}

}  // namespace game
