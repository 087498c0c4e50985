#pragma once
// Level 1's shipped scene after the camera flight, past the tutorial, with the starting deck:
// what tests of the shipped battle (its look, its fights) start from.
#include <gtest/gtest.h>

#include "ecs/ecs.hpp"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"
#include "game/core/startup.h"
#include "tests/game/fixture.h"

namespace game::test {

class ShippedBattleFixture : public GameFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    ecs::World& world() { return *startup->world(); }
    GameState& state() { return *startup->state(); }
    InterfaceComponent& ui() { return world().GetPool<InterfaceComponent>().Get(state().InterfaceEntity); }
    template <class T>
    ecs::Pool<T>& pool() {
        return world().GetPool<T>();
    }
    void runFor(float seconds);

    static constexpr float kDt = 1.0f / 60;
    EcsStartup* startup = nullptr;
};

}  // namespace game::test
