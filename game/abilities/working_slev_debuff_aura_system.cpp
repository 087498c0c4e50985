#include "game/abilities/working_slev_debuff_aura_system.h"

#include "engine/runtime/engine.h"
#include "game/abilities/ability_queries.h"
#include "game/combat/healthbar_mb.h"

namespace game {

void WorkingSlevDebuffAuraSystem::Run() {
    const float dt = state->engine().time().deltaTime;
    for (ecs::Entity unit : debuffedUnits) {
        SlevAuraDebuff& d = debuffs->Get(unit);
        d.TimerToClearCurrentValue -= dt;
        // A debuff that runs on is only counted down: its unit's health is read at the first
        // run and at the last, so a long debuff costs its frames one line of the debuffs' own.
        if (d.TimerToClearCurrentValue <= 0) {
            healths->Get(unit).MaxValue += d.CroppedHealthValueBeforeDebuff;
            debuffs->Del(unit);
            ShowHealth(unit);
            continue;
        }
        if (d.isWork) continue;
        HealthComponent& h = healths->Get(unit);
        d.CroppedHealthValueBeforeDebuff = RoundHalfToEven(h.MaxValue * 0.5f);
        h.MaxValue -= d.CroppedHealthValueBeforeDebuff;
        h.CurrentValue -= RoundHalfToEven(h.CurrentValue * 0.5f);
        ShowHealth(unit);
        d.isWork = true;
    }
}

void WorkingSlevDebuffAuraSystem::ShowHealth(int unit) {
    if (!views->Has(unit)) return;
    HealthbarMB* bar = views->Get(unit).HealthBarMB;
    if (!bar) return;
    const HealthComponent& h = healths->Get(unit);
    bar->SetMaxHealth(h.MaxValue);
    bar->UpdateHealth(h.CurrentValue);
}

}  // namespace game
