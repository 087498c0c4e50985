/*
 * Hands out shields around each Bable whenever a system-wide countdown has run out. Run counts
 * down and calls Pulse, Pulse narrows a sphere query to living units of the Bable's own side, and
 * Protect adds or refreshes their component. Init has to run first: while _aliveUnitLayer is -1,
 * every collider is skipped.
 */
#include "game/abilities/create_bable_protection_aura_system.h"

#include <fmt/core.h>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_object.h"
#include "game/combat/healthbar_mb.h"

namespace game {

namespace {
constexpr const char* kReader = "CreateBableProtectionAuraSystem";
}

void CreateBableProtectionAuraSystem::Init() {
    _aliveUnitLayer = AliveUnitLayer(state->engine(), kReader);
    found_.reserve(kSphereQueryRoom);
}

void CreateBableProtectionAuraSystem::Run() {
    // The frame that brings the countdown to zero still returns, and the next one pulses: from 1.0
    // with frames of 0.25 s, four count down and the fifth pulses.
    if (_timeToCreateAuraCurrentValue > 0) {
        _timeToCreateAuraCurrentValue -= state->engine().time().deltaTime;
        return;
    }
    _timeToCreateAuraCurrentValue = _timeToCreateAuraMaxValue;
    Pulse();
}

void CreateBableProtectionAuraSystem::Pulse() {
    engine::Engine& eng = state->engine();
    for (ecs::Entity bable : bables) {
        const ViewComponent& view = views->Get(bable);
        if (!view.Transform || !fractions->Has(bable) || !healths->Has(bable)) {
            eng.log().error(fmt::format(
                "CreateBableProtectionAuraSystem: Bable entity {} has no {}, so it shields nobody; "
                "only units built by the monster spawner carry a Bable aura",
                bable,
                !view.Transform          ? "Transform in its view"
                : !fractions->Has(bable) ? "FractionComponent"
                                         : "HealthComponent"));
            continue;
        }
        const bool friendly = fractions->Get(bable).isFriendly;
        const float shield = healths->Get(bable).MaxValue;
        const auto& colliders = OverlapSphere(eng, view.Transform->position(), _auraRadius,
                                             engine::Physics::kAllLayers, kReader, found_);
        for (engine::Collider* c : colliders) {
            // The query covers all layers, so this filter must precede EntityBehind, which logs an
            // error for any collider without a linked EcsInfoMB.
            if (_aliveUnitLayer < 0 || c->object().layer() != _aliveUnitLayer) continue;
            const int u = EntityBehind(*c, kReader);
            if (u == ecs::kNone || !unitTags->Has(u) || onBoard->Has(u) || dead->Has(u) ||
                !fractions->Has(u) || fractions->Get(u).isFriendly != friendly)
                continue;
            Protect(u, shield);
        }
    }
}

void CreateBableProtectionAuraSystem::Protect(int unit, float shield) {
    if (!protections->Has(unit)) protections->Add(unit);
    BableProtectionComponent& p = protections->Get(unit);
    p.TimerToClearCurrentValue = p.TimerToClearMaxValue = _protectEffectMaxDuration;
    // The timer is refilled before this return, the shield is not: one worn from 100 to 40 stays
    // at 40. A unit listed twice in one pulse stops here too.
    if (p.isWork) return;
    p.isWork = true;
    p.ProtectionValue = shield;
    if (!views->Has(unit)) return;
    const ViewComponent& v = views->Get(unit);
    if (v.HealthBarMB) v.HealthBarMB->SetMaxShield(p.ProtectionValue);
    if (v.GameObject) effect_.SpawnOn(*state, v.GameObject->transform());
}

}  // namespace game
