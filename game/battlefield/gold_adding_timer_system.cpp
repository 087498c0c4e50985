/*
 * Counts down by frame time and, on reaching zero, pays both sides their base income plus the
 * modifier of their base.
 */
#include "game/battlefield/gold_adding_timer_system.h"

#include <fmt/core.h>

#include <stdexcept>

#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "game/battlefield/interface_calls.h"

namespace game {

void GoldAddingTimerSystem::Run() {
    _timerCurrentValue -= state->engine().time().deltaTime;
    if (_timerCurrentValue > 0) return;
    // Restarted before the modifiers are looked up, so a throw below still leaves a full period to
    // run.
    _timerCurrentValue = _timerMaxValue;

    const int player = state->GetPlayerBaseEntity();
    const int enemy = state->GetEnemyBaseEntity();
    // Both incomes are worked out before either is paid, so a missing component pays neither side.
    // A modifier of 3 gives 3 + 2 = 5 gold.
    const int playerIncome = Modifier(player, "player") + _goldReward;
    const int enemyIncome = Modifier(enemy, "first enemy") + _goldReward;
    state->AddPlayerGold(playerIncome);
    state->AddEnemyGold(enemyIncome);
    RefreshBuyCards(*world, *state);
}

int GoldAddingTimerSystem::Modifier(int base, const char* side) {
    if (!goldAdding->Has(base))
        throw std::runtime_error(fmt::format(
            "GoldAddingTimerSystem: the {} base (entity {}) has no GoldAddingComponent in scene "
            "'{}', so no income is paid; the scene needs a friendly and an enemy base with a "
            "BaseTagMB",
            side, base, state->engine().scene()->name()));
    return goldAdding->Get(base).Modifier;
}

}  // namespace game
