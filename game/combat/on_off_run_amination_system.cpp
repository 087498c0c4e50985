#include "game/combat/on_off_run_amination_system.h"

#include "engine/animation/animator.h"

namespace game {

void OnOffRunAminationSystem::Run() {
    static const engine::Animator::ParameterId running = engine::Animator::parameter("isRunning");
    for (ecs::Entity unit : units) {
        engine::Animator* animator = animables->Get(unit).Animator;
        if (!animator) continue;
        _currentRunFlag = animator->getBool(running);
        _neededRunFlag = !stopped->Has(unit);
        if (_currentRunFlag != _neededRunFlag) animator->setBool(running, _neededRunFlag);
        _currentRunFlag = _neededRunFlag = false;
    }
}

}  // namespace game
