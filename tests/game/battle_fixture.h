#pragma once
// A battle scene of the test content (tests/game/data/battle) run by the game's schedule, with a
// stand-in interface in place of the interface set-up: an interface entity whose Progress is the
// scene's ProgressMB, and preparation mode switched on as the interface set-up would.
#include <functional>
#include <string>
#include <vector>

#include "ecs/ecs.hpp"
#include "game/core/components.h"
#include "game/core/startup.h"
#include "game/core/tutorial.h"
#include "tests/game/fixture.h"

namespace engine {
class SceneObject;
}

namespace game::test {

// The interface set-up's part in a battle: the interface entity and preparation mode.
struct StandInInterface : ecs::System {
    ecs::WorldRef world{this};
    ecs::SharedRef<GameState> state{this};
    void Init() override;
};

class BattleFixture : public GameFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the scene and plays its first frame (start-up, then the first run of the groups).
    void start(const std::string& scene, float dt = 1.0f / 60);
    ecs::World& world() { return *startup->world(); }
    GameState& state() { return *startup->state(); }
    template <class T>
    ecs::Pool<T>& pool() {
        return world().GetPool<T>();
    }
    engine::SceneObject& object(const std::string& path);
    // The entity whose view shows this object, or -1.
    int entityOf(const std::string& path);

    // The test content's visuals for `levels` monster levels ("Level_1"...); the range model
    // carries a fire point.
    std::vector<MonsterVisualAndAnimations> visuals(bool ranged, int levels = 4);

    // Whether a system of the schedule runs in this test: all of them unless a fixture or a test
    // narrows it before start().
    std::function<bool(GroupId, const ecs::System&)> runs = [](GroupId, const ecs::System&) {
        return true;
    };
    template <class... S>
    static bool IsOneOf(const ecs::System& s) {
        return (... || (dynamic_cast<const S*>(&s) != nullptr));
    }

    EcsStartup* startup = nullptr;
};

}  // namespace game::test
