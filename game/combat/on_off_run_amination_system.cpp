#include "game/combat/on_off_run_amination_system.h"

#include "engine/animation/animator.h"

namespace game {

void OnOffRunAminationSystem::Run() {
    static const engine::Animator::ParameterId running = engine::Animator::parameter("isRunning");
    for (ecs::Entity unit : units) {
        _currentRunFlag = false;
        Animable& a = animables->Get(unit);
        _neededRunFlag = !stopped->Has(unit);
        // The value it was left with: nothing to read or write (a freed animator is passed over
        // either way).
        if (a.RunningSet == static_cast<signed char>(_neededRunFlag)) continue;
        engine::Animator* animator = a.Animator;
        if (!animator) continue;
        _currentRunFlag = animator->getBool(running);
        if (_currentRunFlag != _neededRunFlag) animator->setBool(running, _neededRunFlag);
        // Read back rather than assumed: a controller without the parameter keeps none.
        a.RunningSet = static_cast<signed char>(animator->getBool(running));
    }
}

}  // namespace game
