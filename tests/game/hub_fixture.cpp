/*
 * Drives the hub scene from save files to simulated pointer gestures. SetUp prepares the settings,
 * deck and collection in memory, a test may then change them, and start() writes them to disk and
 * loads the scene. The accessors for state and world go through the startup object found by
 * start(), so they work only after it. Gestures set the raw pointer and run frames, and dragCard
 * chains them into one complete drag.
 */
#include "tests/game/hub_fixture.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/content/assets.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/battlefield/components.h"
#include "game/core/save_files.h"
#include "game/core/tutorial.h"
#include "game/hub/components.h"

namespace game::test {

void HubFixture::SetUp() {
    GameFixture::SetUp();
    Tutorial::ResetForTests();
    // Replaces the engine the base SetUp made on the test content, keeping the same data folder.
    MakeEngine(MERGEFRONT_CONTENT_DIR);
    settings = GameSettings::Defaults("test");
    settings.TutorialStage = static_cast<int>(Tutorial::Stage::TutorialsOver);
    settings.BaseDeck = true;
    deck = Deck{};  // cards point into the engine's assets: none survive a new engine
    collection = Collection{};
}

void HubFixture::TearDown() {
    Tutorial::ResetForTests();
    GameFixture::TearDown();
}

UnitData HubFixture::card(int index) {
    auto* catalogue = engine->assets().get<GetMonster>("MonsterCatalogue");
    return CardFromMonster(*catalogue->monster.at(size_t(index)));
}

void HubFixture::start() {
    // Changes made to these three members after this point are not written to the save files.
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

void HubFixture::frame() { engine->frame(kFrame); }

void HubFixture::run(float seconds) {
    // Zero seconds runs no frame here, while hold always runs at least one.
    for (float t = 0; t < seconds; t += kFrame) frame();
}

void HubFixture::pointer(engine::Vec2 at, bool pressed) {
    engine->pointer().raw.position = at;
    engine->pointer().raw.pressed = pressed;
}

engine::Vec2 HubFixture::centre(engine::SceneObject& o) {
    return o.getComponent<engine::RectTransform>()->screenRect().center();
}

engine::Vec2 HubFixture::centre(engine::Transform& t) { return centre(t.object()); }

void HubFixture::press(engine::Vec2 at, engine::SceneObject* card) {
    pointer(at, true);
    frame();
    // Checked after the frame, so a drag event that the input already made is not doubled.
    if (card && count<DragWaitEvent>() == 0 && count<DragCardEvent>() == 0) {
        DragWaitEvent& wait = world().GetPool<DragWaitEvent>().Add(world().NewEntity());
        wait.CardObject = card;
        wait.DefaultPos = card->transform().position();
        wait.DefaultParent = card->transform().parent();
        wait.dragPosition = engine::Vec3(at, 0);
        wait.timerDrag = 0.4f;
    }
}

void HubFixture::hold(engine::Vec2 to, float seconds) {
    const engine::Vec2 from = engine->pointer().raw.position;
    // Rounded to the nearest frame: 0.5 s gives 30 frames and 0.3 s gives 18.
    const int frames = std::max(1, int(seconds / kFrame + 0.5f));
    // Starting at 1 makes the last step land on `to` instead of one step short.
    for (int i = 1; i <= frames; ++i) {
        pointer(from + (to - from) * (float(i) / float(frames)), true);
        frame();
    }
}

void HubFixture::release(engine::Vec2 at) {
    pointer(at, false);
    frame();
}

void HubFixture::dragCard(engine::SceneObject& card, engine::Vec2 to) {
    press(centre(card), &card);
    // The centre is read again because press ran a frame. Holding for 0.5 s outlasts the 0.4 s
    // timer set in press, so the glide starts after the delay.
    hold(centre(card), 0.5f);
    hold(to, 0.3f);
    release(to);
}

}  // namespace game::test
