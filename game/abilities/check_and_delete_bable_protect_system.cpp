/*
 * Runs down each shielded unit's timer and, once it is no longer above zero, removes the component
 * and empties the health bar's shield.
 */
#include "game/abilities/check_and_delete_bable_protect_system.h"

#include "engine/runtime/engine.h"
#include "game/combat/healthbar_mb.h"

namespace game {

void CheckAndDeleteBableProtectSystem::Run() {
    const float dt = state->engine().time().deltaTime;
    for (ecs::Entity unit : protectedUnits) {
        BableProtectionComponent& p = protections->Get(unit);
        p.TimerToClearCurrentValue -= dt;
        if (p.TimerToClearCurrentValue > 0) continue;
        // The reference `p` must not be used after this.
        protections->Del(unit);
        if (views->Has(unit))
            if (HealthbarMB* bar = views->Get(unit).HealthBarMB) bar->ShieldUpdate(0);
    }
}

}  // namespace game
