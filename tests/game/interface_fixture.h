#pragma once
// A play scene with a small interface of its own (tests/game/data/interface): every panel
// script, target node and tutorial marker the interface set-up looks for, a three-card
// catalogue (entry 1 costs 5) and biomes starting at scenes 1, 6 and 11 of a 16-scene build.
#include <string>
#include <vector>

#include "ecs/ecs.hpp"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"
#include "game/core/startup.h"
#include "game/core/tutorial.h"
#include "tests/game/fixture.h"

namespace engine {
class SceneObject;
}

namespace game::test {

inline const char* kInterfaceContent = MERGEFRONT_TEST_CONTENT_DIR "/interface";

class InterfaceFixture : public GameFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // Loads the scene and runs its first frame (start-up and every initialisation).
    void start(int buildIndex = 1);
    GameState& state() { return *startup->state(); }
    ecs::World& world() { return *startup->world(); }
    InterfaceComponent& ui() {
        return world().GetPool<InterfaceComponent>().Get(state().InterfaceEntity);
    }
    engine::SceneObject& object(const std::string& path);
    std::vector<std::string> warnings() const;
    int levelStarts() const;

    EcsStartup* startup = nullptr;
};

}  // namespace game::test
