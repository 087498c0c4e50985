#pragma once
// The shipped game (content/) on a save past the tutorial, opened in the hub of its first level
// scene: the real interface layout, the real monster catalogue (five monsters). Cards are put
// in the deck and the collection through the save files before the scene starts, as a player's
// earlier sessions would have left them; the pointer is driven frame by frame.
#include <string>
#include <vector>

#include "ecs/ecs.hpp"
#include "engine/core/math.h"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"
#include "game/core/records.h"
#include "game/core/startup.h"
#include "game/core/tutorial.h"
#include "tests/game/fixture.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace game::test {

class HubFixture : public GameFixture {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override;
    void TearDown() override;

    // A new card of catalogue entry `index` (0 Slev, 1 Vuvov, 2 Tinki, 3 Sparky, 4 Bable).
    UnitData card(int index);
    // Writes `settings`, `deck` and `collection` as the three save files, loads the first play
    // scene and runs its first frame.
    void start();
    GameState& state() { return *startup->state(); }
    ecs::World& world() { return *startup->world(); }
    InterfaceComponent& ui() {
        return world().GetPool<InterfaceComponent>().Get(state().InterfaceEntity);
    }
    template <class T>
    int count() {
        return world().Filter<ecs::Inc<T>>().GetEntitiesCount();
    }

    void frame();
    void run(float seconds);
    // The pointer for the next frame: where it is and whether it is down.
    void pointer(engine::Vec2 at, bool pressed);
    // A widget's centre on the screen.
    static engine::Vec2 centre(engine::SceneObject& o);
    static engine::Vec2 centre(engine::Transform& t);

    // Presses at `at` for one frame. A press on a collection view card is what the input
    // system turns into a DragWaitEvent; until it is part of the schedule the event is added
    // here as it would add it.
    void press(engine::Vec2 at, engine::SceneObject* card = nullptr);
    // Holds the pointer down, gliding from where it is to `to` over `seconds`.
    void hold(engine::Vec2 to, float seconds);
    void release(engine::Vec2 at);
    // Press on `card`, hold past the drag delay, glide to `to`, release there.
    void dragCard(engine::SceneObject& card, engine::Vec2 to);

    GameSettings settings;
    Deck deck;
    Collection collection;
    EcsStartup* startup = nullptr;
};

}  // namespace game::test
