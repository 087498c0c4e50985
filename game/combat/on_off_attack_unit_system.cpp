#include "game/combat/on_off_attack_unit_system.h"

#include "engine/animation/animator.h"

namespace game {

void OnOffAttackUnitSystem::Run() {
    static const engine::Animator::ParameterId melee = engine::Animator::parameter("Melee");
    static const engine::Animator::ParameterId range = engine::Animator::parameter("Range");
    for (ecs::Entity unit : units) {
        _currentMeleeFlag = _currentRangeFlag = false;
        Animable& a = animables->Get(unit);
        const Targetable& t = targetables->Get(unit);
        _neededMeleeFlag = !t.EntitysInMeleeZone.empty();
        _neededRangeFlag = !t.EntitysInRangeZone.empty();
        // The values it was left with: nothing to read or write (a freed animator is passed over
        // either way).
        if (a.MeleeSet == static_cast<signed char>(_neededMeleeFlag) &&
            a.RangeSet == static_cast<signed char>(_neededRangeFlag))
            continue;
        engine::Animator* animator = a.Animator;
        if (!animator) continue;
        _currentMeleeFlag = animator->getBool(melee);
        _currentRangeFlag = animator->getBool(range);
        if (_currentMeleeFlag != _neededMeleeFlag) animator->setBool(melee, _neededMeleeFlag);
        if (_currentRangeFlag != _neededRangeFlag) animator->setBool(range, _neededRangeFlag);
        // Read back rather than assumed: a controller without a parameter keeps none.
        a.MeleeSet = static_cast<signed char>(animator->getBool(melee));
        a.RangeSet = static_cast<signed char>(animator->getBool(range));
    }
}

}  // namespace game
