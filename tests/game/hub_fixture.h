#pragma once
// The shipped game (content/) on a save past the tutorial, opened in the hub of its first level
// scene: the real interface layout, the real monster catalogue (five monsters). Cards are put
// in the deck and the collection through the save files before the scene starts, as a player's
// earlier sessions would have left them; the pointer is driven frame by frame.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/runtime/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui.h"
#include "game/battlefield/components.h"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"
#include "game/core/save_files.h"
#include "game/core/startup.h"
#include "game/core/tutorial.h"
#include "game/hub/components.h"
#include "tests/game/fixture.h"

namespace game::test {

class HubFixture : public GameFixture {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override {
        GameFixture::SetUp();
        Tutorial::ResetForTests();
        MakeEngine(MERGEFRONT_CONTENT_DIR);
        settings = GameSettings::Defaults("test");
        settings.TutorialStage = static_cast<int>(Tutorial::Stage::TutorialsOver);
        settings.BaseDeck = true;
        deck = Deck{};  // cards point into the engine's assets: none survive a new engine
        collection = Collection{};
    }
    void TearDown() override {
        Tutorial::ResetForTests();
        GameFixture::TearDown();
    }

    // A new card of catalogue entry `index` (0 Slev, 1 Vuvov, 2 Tinki, 3 Sparky, 4 Bable).
    UnitData card(int index) {
        auto* catalogue = engine->assets().get<GetMonster>("MonsterCatalogue");
        return CardFromMonster(*catalogue->monster.at(size_t(index)));
    }
    // Writes `settings`, `deck` and `collection` as the three save files, loads the first play
    // scene and runs its first frame.
    void start() {
        WriteSaveFile(data / "Settings.Save", SaveText(ToJson(settings)));
        WriteSaveFile(data / "Deck.Save", SaveText(ToJson(deck)));
        WriteSaveFile(data / "Collection.Save", SaveText(ToJson(collection)));
        ASSERT_TRUE(engine->loadSceneNow(1));
        frame();
        startup = engine->scene()->findObjectOfType<EcsStartup>();
        ASSERT_NE(startup, nullptr);
        ASSERT_NE(startup->state(), nullptr);
        ASSERT_TRUE(state().HubSystems) << "the save should open the hub";
        if (GameState::isNullableEntity(state().InputEntity)) {
            // Until the input set-up is part of the schedule: the input entity it makes.
            const ecs::Entity e = world().NewEntity();
            world().GetPool<InputComponent>().Add(e).Raycaster =
                engine->scene()->findObjectOfType<engine::GraphicRaycaster>();
            state().InputEntity = e;
        }
    }
    GameState& state() { return *startup->state(); }
    ecs::World& world() { return *startup->world(); }
    InterfaceComponent& ui() {
        return world().GetPool<InterfaceComponent>().Get(state().InterfaceEntity);
    }
    template <class T>
    int count() {
        return world().Filter<ecs::Inc<T>>().GetEntitiesCount();
    }

    void frame() { engine->frame(kFrame); }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) frame();
    }
    // The pointer for the next frame: where it is and whether it is down.
    void pointer(engine::Vec2 at, bool pressed) {
        engine->pointer().raw.position = at;
        engine->pointer().raw.pressed = pressed;
    }
    // A widget's centre on the screen.
    static engine::Vec2 centre(engine::SceneObject& o) {
        return o.getComponent<engine::RectTransform>()->screenRect().center();
    }
    static engine::Vec2 centre(engine::Transform& t) { return centre(t.object()); }

    // Presses at `at` for one frame. A press on a collection view card is what the input
    // system turns into a DragWaitEvent; until it is part of the schedule the event is added
    // here as it would add it.
    void press(engine::Vec2 at, engine::SceneObject* card = nullptr) {
        pointer(at, true);
        frame();
        if (card && count<DragWaitEvent>() == 0 && count<DragCardEvent>() == 0) {
            DragWaitEvent& wait = world().GetPool<DragWaitEvent>().Add(world().NewEntity());
            wait.CardObject = card;
            wait.DefaultPos = card->transform().position();
            wait.DefaultParent = card->transform().parent();
            wait.dragPosition = engine::Vec3(at, 0);
            wait.timerDrag = 0.4f;
        }
    }
    // Holds the pointer down, gliding from where it is to `to` over `seconds`.
    void hold(engine::Vec2 to, float seconds) {
        const engine::Vec2 from = engine->pointer().raw.position;
        const int frames = std::max(1, int(seconds / kFrame + 0.5f));
        for (int i = 1; i <= frames; ++i) {
            pointer(from + (to - from) * (float(i) / float(frames)), true);
            frame();
        }
    }
    void release(engine::Vec2 at) {
        pointer(at, false);
        frame();
    }
    // Press on `card`, hold past the drag delay, glide to `to`, release there.
    void dragCard(engine::SceneObject& card, engine::Vec2 to) {
        press(centre(card), &card);
        hold(centre(card), 0.5f);
        hold(to, 0.3f);
        release(to);
    }

    GameSettings settings;
    Deck deck;
    Collection collection;
    EcsStartup* startup = nullptr;
};

}  // namespace game::test
