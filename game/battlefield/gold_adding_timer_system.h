#pragma once
// Gold income while the fight runs: once per second the player gets 2 gold plus the income
// modifier of the player's base, the enemy 2 gold plus the modifier of the first enemy base
// registered at set-up; then the buy cards are refreshed. Payments go through the GameState
// purses, which refresh the coin counters themselves (and refuse a payment of 0 or less).
//
// The countdown is class-wide, not per system: it survives scene loads, so a new battle goes on
// with the countdown where the previous one left it. A frame that takes it to 0 or below pays
// once and restarts it at the full period (the overshoot is dropped).
#include "ecs/ecs.hpp"
#include "game/battlefield/components.h"
#include "game/core/game_state.h"

namespace game {

class GoldAddingTimerSystem : public ecs::System {
public:
    ecs::WorldRef world{this};
    ecs::SharedRef<GameState> state{this};
    ecs::PoolRef<GoldAddingComponent> goldAdding{this};

    static inline float _timerMaxValue = 1.0f;      // income period, seconds
    static inline float _timerCurrentValue = 1.0f;  // seconds to the next payment
    static inline int _goldReward = 2;              // base income per payment

    // Throws std::runtime_error naming the scene when a base to be paid has no
    // GoldAddingComponent (a scene without its player or first enemy base).
    void Run() override;

private:
    int Modifier(int base, const char* side);
};

}  // namespace game
