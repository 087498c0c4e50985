#pragma once
// A play scene with a small interface of its own (tests/game/data/interface): every panel
// script, target node and tutorial marker the interface set-up looks for, a three-card
// catalogue (entry 1 costs 5) and biomes starting at scenes 1, 6 and 11 of a 16-scene build.
#include <string>
#include <vector>

#include "engine/runtime/engine.h"
#include "engine/ui/ui.h"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"
#include "game/core/startup.h"
#include "game/core/tutorial.h"
#include "tests/game/fixture.h"

namespace game::test {

inline const char* kInterfaceContent = MERGEFRONT_TEST_CONTENT_DIR "/interface";

class InterfaceFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Tutorial::ResetForTests();
        MakeEngine(kInterfaceContent);
    }
    void TearDown() override {
        Tutorial::ResetForTests();
        GameFixture::TearDown();
    }
    // Loads the scene and runs its first frame (start-up and every initialisation).
    void start(int buildIndex = 1) {
        ASSERT_TRUE(engine->loadSceneNow(buildIndex));
        engine->frame(1.0f / 60);
        startup = engine->scene()->findObjectOfType<EcsStartup>();
        ASSERT_NE(startup, nullptr);
        ASSERT_NE(startup->state(), nullptr);
    }
    GameState& state() { return *startup->state(); }
    ecs::World& world() { return *startup->world(); }
    InterfaceComponent& ui() {
        return world().GetPool<InterfaceComponent>().Get(state().InterfaceEntity);
    }
    engine::SceneObject& object(const std::string& path) {
        engine::SceneObject* o = engine->scene()->findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    std::vector<std::string> warnings() const {
        return engine->log().texts(engine::LogLevel::Warning);
    }
    int levelStarts() const {
        int n = 0;
        for (auto& e : engine->log().entries())
            n += e.text.find("\"event\":\"level_start\"") != std::string::npos;
        return n;
    }

    EcsStartup* startup = nullptr;
};

}  // namespace game::test
