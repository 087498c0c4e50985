/*
 * Hands health figures and buy card refreshes from battle code to the interface panels. Both
 * functions look the interface entity up again on each call and then test the panel pointer, so a
 * gap at either step ends in a warning and a plain return, and no pointer outlives the call.
 */
#include "game/battlefield/interface_calls.h"

#include <string>

#include "engine/runtime/engine.h"
#include "engine/ui/widgets.h"
#include "game/battlefield/buy_card_mb.h"
#include "game/combat/progress_mb.h"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"

namespace game {

namespace {

// Gives null after logging; `caller` leads the warning, so the log tells which request was
// skipped. The pointer leads into the pool's storage: use it at once, don't keep it.
InterfaceComponent* Interface(ecs::World& world, GameState& state, const char* caller) {
    auto& pool = world.GetPool<InterfaceComponent>();
    // The null test comes first, so the pool is not asked about an unset entity.
    if (GameState::isNullableEntity(state.InterfaceEntity) || !pool.Has(state.InterfaceEntity)) {
        state.engine().log().warning(
            std::string(caller) +
            ": there is no interface entity with an InterfaceComponent (InitInterface creates "
            "it), so the interface is not refreshed");
        return nullptr;
    }
    return &pool.Get(state.InterfaceEntity);
}

}  // namespace

void ShowBaseHealth(ecs::World& world, GameState& state, float ourHealth, float enemyHealth) {
    InterfaceComponent* ui = Interface(world, state, "InitBase");
    if (!ui) return;
    if (!ui->Progress) {
        state.engine().log().warning(
            "InitBase: InterfaceComponent.Progress is not set, so the progress bar does not show "
            "the bases' health; give the interface a ProgressMB");
        return;
    }
    ui->Progress->UpdateHealth(ourHealth, enemyHealth);
}

void RefreshBuyCards(ecs::World& world, GameState& state) {
    InterfaceComponent* ui = Interface(world, state, "GoldAddingTimerSystem");
    if (!ui) return;
    if (!ui->BuyCard) {
        state.engine().log().warning(
            "GoldAddingTimerSystem: InterfaceComponent.BuyCard is not set, so the buy cards are "
            "not refreshed; give the interface a BuyCardMB");
        return;
    }
    ui->BuyCard->CheckButtons();
}

}  // namespace game
