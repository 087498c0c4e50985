#include "game/combat/on_off_attack_unit_system.h"

#include "engine/animation/animator.h"

namespace game {

void OnOffAttackUnitSystem::Run() {
    static const engine::Animator::ParameterId melee = engine::Animator::parameter("Melee");
    static const engine::Animator::ParameterId range = engine::Animator::parameter("Range");
    for (ecs::Entity unit : units) {
        engine::Animator* animator = animables->Get(unit).Animator;
        if (!animator) continue;
        const Targetable& t = targetables->Get(unit);
        _currentMeleeFlag = animator->getBool(melee);
        _currentRangeFlag = animator->getBool(range);
        _neededMeleeFlag = !t.EntitysInMeleeZone.empty();
        _neededRangeFlag = !t.EntitysInRangeZone.empty();
        if (_currentMeleeFlag != _neededMeleeFlag) animator->setBool(melee, _neededMeleeFlag);
        if (_currentRangeFlag != _neededRangeFlag) animator->setBool(range, _neededRangeFlag);
        _currentMeleeFlag = _currentRangeFlag = _neededMeleeFlag = _neededRangeFlag = false;
    }
}

}  // namespace game
