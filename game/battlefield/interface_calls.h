#pragma once
// Calls from battlefield systems into the interface panels reached through the interface
// entity's InterfaceComponent: the battle progress bar (Progress) and the buy cards (BuyCard).
// A scene without an interface entity, or an interface without that panel, skips the call with
// a warning naming it: the battle itself goes on.
#include "ecs/ecs.hpp"

namespace game {

class GameState;

// ProgressMB.UpdateHealth(ourHealth, enemyHealth) on InterfaceComponent.Progress.
void ShowBaseHealth(ecs::World& world, GameState& state, float ourHealth, float enemyHealth);
// BuyCardMB.CheckButtons() on InterfaceComponent.BuyCard.
void RefreshBuyCards(ecs::World& world, GameState& state);

}  // namespace game
