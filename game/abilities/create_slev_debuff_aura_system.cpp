/*
 * Puts a timed debuff on enemy units around each Slev whenever a system-wide countdown has run
 * out. Run counts down and calls Pulse, Pulse queries the sphere and keeps living units of the
 * other side, and Debuff adds the component or refills its timer. The health cut itself isn't made
 * here.
 */
#include "game/abilities/create_slev_debuff_aura_system.h"

#include <fmt/core.h>

#include "engine/physics/collider.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_object.h"

namespace game {

namespace {
constexpr const char* kReader = "CreateSlevDebuffAuraSystem";
}

void CreateSlevDebuffAuraSystem::Init() {
    // Holds a bit mask, not an index, so it goes straight to the query and the loop needs no layer
    // test. Don't compare it with layer().
    _aliveUnitLayer = AliveUnitMask(state->engine(), kReader);
    found_.reserve(kSphereQueryRoom);
}

void CreateSlevDebuffAuraSystem::Run() {
    if (_timeToCreateAuraCurrentValue > 0) {
        _timeToCreateAuraCurrentValue -= state->engine().time().deltaTime;
        return;
    }
    // Restarts from the full period without carrying over the overshoot: a countdown that ended at
    // -0.02 still waits 1.0 s.
    _timeToCreateAuraCurrentValue = _timeToCreateAuraMaxValue;
    Pulse();
}

void CreateSlevDebuffAuraSystem::Pulse() {
    engine::Engine& eng = state->engine();
    for (ecs::Entity slev : slevs) {
        const ViewComponent& view = views->Get(slev);
        if (!view.Transform || !fractions->Has(slev)) {
            eng.log().error(fmt::format(
                "CreateSlevDebuffAuraSystem: Slev entity {} has no {}, so it weakens nobody; only "
                "units built by the monster spawner carry a Slev aura",
                slev, !view.Transform ? "Transform in its view" : "FractionComponent"));
            continue;
        }
        const bool friendly = fractions->Get(slev).isFriendly;
        const auto& colliders = OverlapSphere(eng, view.Transform->position(), _auraEffectRadius,
                                             _aliveUnitLayer, kReader, found_);
        eng.log().infof("Всего найдено: {}", colliders.size());
        int enemies = 0;
        for (engine::Collider* c : colliders) {
            const int u = EntityBehind(*c, kReader);
            if (u == ecs::kNone) continue;
            eng.log().info("Заход");
            // Each Has guards the Get that follows it. Equal sides are skipped, which also drops
            // the Slev's own collider.
            if (!unitTags->Has(u) || onBoard->Has(u) || dead->Has(u) || !fractions->Has(u) ||
                fractions->Get(u).isFriendly == friendly)
                continue;
            Debuff(u);
            ++enemies;
        }
        eng.log().infof("Найдено коллайдеров: {}. Найдено врагов: {}", colliders.size(),
                        enemies);
    }
}

void CreateSlevDebuffAuraSystem::Debuff(int unit) {
    if (!debuffs->Has(unit)) debuffs->Add(unit);
    SlevAuraDebuff& d = debuffs->Get(unit);
    if (!d.isWork) {
        // Must be set before the refill below copies it: a fresh component has 0 in both timers
        // and would start already expired.
        d.TimerToClearMaxValue = _auraEffectMaxDuration;
        if (views->Has(unit))
            if (engine::SceneObject* o = views->Get(unit).GameObject)
                effect_.SpawnOn(*state, o->transform());
    }
    d.TimerToClearCurrentValue = d.TimerToClearMaxValue;
}

}  // namespace game
