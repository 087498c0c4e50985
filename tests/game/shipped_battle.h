#pragma once
// Level 1's shipped scene after the camera flight, past the tutorial, with the starting deck:
// what tests of the shipped battle (its look, its fights) start from.
#include <gtest/gtest.h>

#include "ecs/ecs.hpp"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"
#include "game/core/start_settings.h"
#include "game/core/startup.h"
#include "game/core/tutorial.h"
#include "game/hub/menu_mb.h"
#include "tests/game/fixture.h"

namespace game::test {

class ShippedBattleFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Tutorial::ResetForTests();
        MakeEngine(MERGEFRONT_CONTENT_DIR);
        ASSERT_EQ(WriteStartSettings(*engine, {1, 5}), "");
        ASSERT_TRUE(engine->loadSceneNow(1));
        engine->frame(kDt);
        startup = engine->scene()->findObjectOfType<EcsStartup>();
        ASSERT_TRUE(startup && startup->state());
        ui().MainMenu->Play();
        runFor(3.5f);  // the camera flight ends at the battle pose and switches the fight on
    }
    void TearDown() override {
        engine.reset();
        Tutorial::ResetForTests();
        GameFixture::TearDown();
    }
    ecs::World& world() { return *startup->world(); }
    GameState& state() { return *startup->state(); }
    InterfaceComponent& ui() { return world().GetPool<InterfaceComponent>().Get(state().InterfaceEntity); }
    template <class T>
    ecs::Pool<T>& pool() {
        return world().GetPool<T>();
    }
    void runFor(float seconds) {
        for (float t = 0; t < seconds; t += kDt) engine->frame(kDt);
    }

    static constexpr float kDt = 1.0f / 60;
    EcsStartup* startup = nullptr;
};

}  // namespace game::test
