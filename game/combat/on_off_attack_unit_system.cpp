#include "game/combat/on_off_attack_unit_system.h"

#include "engine/animation/animator.h"

namespace game {

void OnOffAttackUnitSystem::Run() {
    for (ecs::Entity unit : units) {
        engine::Animator* animator = animables->Get(unit).Animator;
        if (!animator) continue;
        const Targetable& t = targetables->Get(unit);
        _currentMeleeFlag = animator->getBool("Melee");
        _currentRangeFlag = animator->getBool("Range");
        _neededMeleeFlag = !t.EntitysInMeleeZone.empty();
        _neededRangeFlag = !t.EntitysInRangeZone.empty();
        if (_currentMeleeFlag != _neededMeleeFlag) animator->setBool("Melee", _neededMeleeFlag);
        if (_currentRangeFlag != _neededRangeFlag) animator->setBool("Range", _neededRangeFlag);
        _currentMeleeFlag = _currentRangeFlag = _neededMeleeFlag = _neededRangeFlag = false;
    }
}

}  // namespace game
