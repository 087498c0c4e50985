/*
 * Turns each DamagingEvent into lost health or shield and raises the events that follow from it.
 * Run loads the two entities and the amount into members, the unit or base branch works from them,
 * InvokeDieEnent looks at the health that is left, and DeleteEvent removes the event and clears
 * the members. Most helpers read those members instead of taking arguments, so they make sense
 * only between the loading and DeleteEvent. Deaths, explosions and thunderbolts are not carried
 * out here, only raised as events on new entities.
 */
#include "game/combat/damaging_event_system.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/runtime/engine.h"
#include "game/combat/combat_effects.h"
#include "game/combat/elemental.h"
#include "game/combat/healthbar_mb.h"
#include "game/combat/progress_mb.h"

namespace game {

void DamagingEventSystem::Run() {
    for (ecs::Entity eventEntity : damagingEvents) {
        const DamagingEvent& e = events->Get(eventEntity);
        _undergoEntity = e.UndergoEntity;
        _damagingEntity = e.DamagingEntity;
        // The tests for none come first, so the dead pool is not asked about an entity that does
        // not exist. Hits on a victim that already carries DeadTag are dropped whole, with no
        // spark and no follow-up events.
        if (_undergoEntity == ecs::kNone || _damagingEntity == ecs::kNone ||
            dead->Has(_undergoEntity)) {
            DeleteEvent(eventEntity);
            continue;
        }
        if (e.DamageValue != 0) _damageValue = e.DamageValue;
        if (units->Has(_undergoEntity)) {
            UnitDamage();
        } else if (bases->Has(_undergoEntity)) {
            BaseDamage(_undergoEntity, _damagingEntity);
        } else {
            state->engine().log().error(fmt::format(
                "Error with «{}» entity. It's don't have «BaseTag» or «UnitTag»", _undergoEntity));
            DeleteEvent(eventEntity);
            continue;
        }
        // Has to come after the damage, as it judges the health just changed, and before
        // DeleteEvent, which clears the entities it reads.
        InvokeDieEnent();
        DeleteEvent(eventEntity);
    }
}

// Raises the attacker's special events first, so they follow from the hit even when the shield
// takes it or the health component is missing.
void DamagingEventSystem::UnitDamage() {
    if (damagingEntityIsSparky()) InvokeSparkyExplosion();
    if (damagingEntityIsTinki()) InvokeTinkiThunderbolt();
    if (!healths->Has(_undergoEntity)) {
        state->engine().log().error(fmt::format(
            "DamagingEventSystem: unit {} has no HealthComponent, so the hit by {} is lost; every "
            "unit is built with one",
            _undergoEntity, _damagingEntity));
        return;
    }
    // A hit lands on the shield or on the health, not on both. With a shield of 5 and a worked-out
    // damage of 8, the shield drops to 0 and the other 3 are lost.
    if (BableProtectionIsZero()) {
        const float divider =
            Elemental::GetDamageDivider(ElementOf(_damagingEntity), ElementOf(_undergoEntity));
        // A reference into the pool, so DealDamage changes the stored component and
        // UpdateHealthbar then gets the new value.
        float& health = healths->Get(_undergoEntity).CurrentValue;
        DealDamage(health, divider);
        UpdateHealthbar(health);
    } else {
        // While the shield holds, the attacker's element is matched against the shield's element
        // and the victim's own does not count.
        const float divider =
            Elemental::GetDamageDivider(ElementOf(_damagingEntity), _bableProtectionElement);
        float& shield = shields->Get(_undergoEntity).ProtectionValue;
        DealDamage(shield, divider);
        UpdateShield(shield);
    }
    if (views->Has(_undergoEntity) && views->Get(_undergoEntity).GameObject)
        ShowHit(state->engine(), *views->Get(_undergoEntity).GameObject);
}

void DamagingEventSystem::BaseDamage(int baseEntity, int unitEntity) {
    if (!healths->Has(baseEntity)) {
        state->engine().log().error(fmt::format(
            "DamagingEventSystem: base {} has no HealthComponent; the battle set-up gives every "
            "base one",
            baseEntity));
        return;
    }
    HealthComponent& h = healths->Get(baseEntity);
    // A level 3 unit deals 2^2 = 4. Against a base with 3 health left this is cut to 3, so the
    // base ends at exactly 0.
    h.CurrentValue -= MatchDamageComparedHealth(
        CalculateDamageToBase(LevelOf(unitEntity, "the unit touching a base")), h.CurrentValue);
    RefreshProgressBar();
    static const engine::Animator::ParameterId damaged = engine::Animator::parameter("isDamaged");
    if (animables->Has(baseEntity) && animables->Get(baseEntity).Animator)
        animables->Get(baseEntity).Animator->setTrigger(damaged);
    if (views->Has(baseEntity) && views->Get(baseEntity).GameObject)
        ShowHit(state->engine(), *views->Get(baseEntity).GameObject);
    // The unit is used up by its hit, and true holds back its gold. The base's own death is left
    // to InvokeDieEnent, which Run calls next.
    dieEvents->Add(world->NewEntity()).Invoke(unitEntity, true);
}

// Applies the level multiplier and the elemental divider, rounds, and takes the result off value
// in place. An amount of 30 with multiplier 1 and divider 2 takes off 15, or whatever is left if
// that is less. The divider must not be 0.
void DamagingEventSystem::DealDamage(float& value, float elementalDivider) {
    const int a = LevelOf(_undergoEntity, "the unit hit");
    const int b = LevelOf(_damagingEntity, "the attacker");
    const float multiplier = CalculateLevelingMultiply(a, b);
    const float raw = _damageValue * multiplier / elementalDivider;
    // A negative multiplier would heal the victim; such a hit deals nothing.
    const float rounded = std::max(RoundHalfToEven(raw), 0.0f);
    value -= MatchDamageComparedHealth(rounded, value);
}

void DamagingEventSystem::UpdateHealthbar(float health) {
    if (views->Has(_undergoEntity))
        if (HealthbarMB* bar = views->Get(_undergoEntity).HealthBarMB) bar->UpdateHealth(health);
}

void DamagingEventSystem::UpdateShield(float amount) {
    if (views->Has(_undergoEntity))
        if (HealthbarMB* bar = views->Get(_undergoEntity).HealthBarMB) bar->ShieldUpdate(amount);
}

bool DamagingEventSystem::damagingEntityIsSparky() {
    return sparkies->Has(_damagingEntity);
}

void DamagingEventSystem::InvokeSparkyExplosion() {
    sparkyEvents->Add(world->NewEntity()).Invoke(_damagingEntity);
}

bool DamagingEventSystem::damagingEntityIsTinki() {
    return tinkis->Has(_damagingEntity);
}

void DamagingEventSystem::InvokeTinkiThunderbolt() {
    tinkiEvents->Add(world->NewEntity()).Invoke(_damagingEntity, _undergoEntity);
}

// A shield worn down to 0 counts as none even while its component is still there, so the next hit
// goes to the health.
bool DamagingEventSystem::BableProtectionIsZero() {
    return !shields->Has(_undergoEntity) || shields->Get(_undergoEntity).ProtectionValue <= 0;
}

// The level difference keeps its sign. Equal levels give a product of 0 and so
// LEVELING_STANDART_VALUE alone; an attacker of level 2 against a victim of level 5 gives -3 *
// LEVELING_DECREASER plus that value. The result can be negative, which DealDamage catches after
// rounding.
float DamagingEventSystem::CalculateLevelingMultiply(int undergoUnitLevel, int whoDoDamageLevel) {
    const float step =
        whoDoDamageLevel < undergoUnitLevel ? LEVELING_DECREASER : LEVELING_INCREASER;
    return step * static_cast<float>(whoDoDamageLevel - undergoUnitLevel) + LEVELING_STANDART_VALUE;
}

// Capping the damage at what is left keeps health and shield from dropping below 0.
float DamagingEventSystem::MatchDamageComparedHealth(float damage, float health) {
    return std::min(damage, health);
}

// Doubles with each level: level 1 deals 1, level 2 deals 2 and level 4 deals 8.
float DamagingEventSystem::CalculateDamageToBase(int unitLevel) {
    return std::pow(2.0f, static_cast<float>(unitLevel - 1));
}

void DamagingEventSystem::InvokeDieEnent() {
    // Exactly 0 counts as dead, which is where the capped damage leaves a victim.
    if (!healths->Has(_undergoEntity) || healths->Get(_undergoEntity).CurrentValue > 0) return;
    // The attacker may be an explosion entity. Gold is held back only when the victim is that
    // explosion's own OwnerEntity; other units it kills raise the event with withoutGold false.
    const bool withoutGold = explosions->Has(_damagingEntity) &&
                             explosions->Get(_damagingEntity).OwnerEntity == _undergoEntity;
    dieEvents->Add(world->NewEntity()).Invoke(_undergoEntity, withoutGold);
}

void DamagingEventSystem::RefreshProgressBar() {
    const int player = state->GetPlayerBaseEntity();
    const int enemy = state->GetEnemyBaseEntity();
    // The bar takes both values in one call, so it is left as it is until both bases have health.
    if (!healths->Has(player) || !healths->Has(enemy)) return;
    const int ui = state->InterfaceEntity;
    if (!interfaces->Has(ui) || !interfaces->Get(ui).Progress) {
        state->engine().log().warning(
            "DamagingEventSystem: there is no interface entity with a Progress bar, so the bases' "
            "health is not shown; InitInterface sets it up");
        return;
    }
    interfaces->Get(ui).Progress->UpdateHealth(healths->Get(player).CurrentValue,
                                               healths->Get(enemy).CurrentValue);
}

// Clearing the amount matters for the next event: Run writes _damageValue only when the event
// brings a nonzero one, so an old amount would otherwise be dealt again.
void DamagingEventSystem::DeleteEvent(int damagingEventEntity) {
    events->Del(damagingEventEntity);
    _undergoEntity = ecs::kNone;
    _damagingEntity = ecs::kNone;
    _damageValue = 0;
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 2.6 gives 3. Since floor
// rounds downwards, rest is not negative for values below zero either, and -2.5 gives -2.
float DamagingEventSystem::RoundHalfToEven(float value) {
    const float down = std::floor(value);
    const float rest = value - down;
    if (rest > 0.5f) return down + 1;
    if (rest < 0.5f) return down;
    return std::fmod(down, 2.0f) == 0 ? down : down + 1;
}

// Falls back to level 1 after the error, so the hit is still worked out instead of being lost.
int DamagingEventSystem::LevelOf(int entity, const char* role) {
    if (levels->Has(entity)) return levels->Get(entity).Value;
    state->engine().log().error(
        fmt::format("DamagingEventSystem: {} (entity {}) has no LevelComponent; counted as level "
                    "1. Whatever deals or takes a hit needs one",
                    role, entity));
    return 1;
}

// Having no element is allowed, so it counts as Default without a line in the log.
ElementalType DamagingEventSystem::ElementOf(int entity) {
    return elements->Has(entity) ? elements->Get(entity).CurrentType : ElementalType::Default;
}

}  // namespace game
