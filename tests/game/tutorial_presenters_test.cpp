// The tutorial's stage presenters on the test interface: each stage's gate, texts, hand and
// message placement, its end (overlay gone, fight back on in the battle stages, the next
// stage), the battle stages chaining within one frame, the settings written only when the last
// stage ends, and a retry of the first battle with its flags already set.
#include <functional>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/scene/camera.h"
#include "engine/tween/tweens.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "game/core/save_files.h"
#include "game/core/scripts.h"
#include "game/hub/menu_mb.h"
#include "game/tutorial/drag_and_drop_monster.h"
#include "game/tutorial/drag_and_drop_new_card_in_deck.h"
#include "game/tutorial/merge_monsters.h"
#include "game/tutorial/open_collection.h"
#include "game/tutorial/two_buys_monsters.h"
#include "tests/game/interface_fixture.h"

namespace game::test {
namespace {

using Stage = Tutorial::Stage;
using Vec2 = engine::Vec2;
using Vec3 = engine::Vec3;

// What the tutorial group holds in the next scene load (the whole group unless a test narrows
// it to one presenter).
std::function<void(ecs::Systems&)>& TutorialGroupFill() {
    static std::function<void(ecs::Systems&)> fill;
    return fill;
}

void AddPresenter(Stage stage, ecs::Systems& s) {
    switch (stage) {
        case Stage::TwoBuysMonsters:
            s.Add(new TwoBuysMonsters());
            break;
        case Stage::MergeMonsters:
            s.Add(new MergeMonsters());
            break;
        case Stage::DragAndDropMonster:
            s.Add(new DragAndDropMonster());
            break;
        case Stage::OpenCollection:
            s.Add(new OpenCollection());
            break;
        case Stage::DragAndDropNewCardInDeck:
            s.Add(new DragAndDropNewCardInDeck());
            break;
        case Stage::TutorialsOver:
            break;
    }
}

// The interface set-up and the tutorial group; the battle stages get a stand-in camera and
// board monsters of their own.
class PresenterTest : public InterfaceFixture {
protected:
    void SetUp() override {
        InterfaceFixture::SetUp();
        TutorialGroupFill() = [](ecs::Systems& s) { FillGroup(GroupId::Tutorial, s); };
        EcsStartup::GroupFiller() = [](GroupId g, ecs::Systems& s) {
            if (g == GroupId::GlobalInit) FillGroup(g, s);
            if (g == GroupId::Tutorial) TutorialGroupFill()(s);
        };
    }
    void TearDown() override {
        EcsStartup::GroupFiller() = FillGroup;
        InterfaceFixture::TearDown();
    }
    void only(Stage stage) {
        TutorialGroupFill() = [stage](ecs::Systems& s) { AddPresenter(stage, s); };
    }

    void frame() { engine->frame(1.0f / 60); }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) frame();
    }

    TutorialComponent& overlay() {
        return world().GetPool<TutorialComponent>().Get(state().InterfaceEntity);
    }
    std::string text() { return overlay().MessageText->text; }
    // Hand, focus ring and message box show (or hide) together; a mix is a fault of its own.
    bool shown() {
        TutorialComponent& t = overlay();
        const bool hand = t.Hand->object().activeSelf();
        EXPECT_EQ(t.Focus->object().activeSelf(), hand);
        EXPECT_EQ(t.Message->object().activeSelf(), hand);
        return hand;
    }
    Vec2 at(engine::Transform* node) { return Vec2(node->position()); }
    Vec2 pivot() { return overlay().MessageRectTransform->pivot; }
    int savedStage() { return ReadSaveJson(file("Settings.Save"))["TutorialStage"].get<int>(); }

    // The camera entity with its camera, landed on the board; the fight switched on as the
    // camera flight does it, unless a stage shows.
    void landCamera() {
        engine::SceneObject& o = engine->scene()->createObject("TestCamera");
        o.transform().setPosition({0, 12, -8});
        o.transform().lookAt({0, 0, 4});
        camera = &o.addComponent<engine::Camera>();
        const int e = world().NewEntity();
        CameraComponent& c = world().GetPool<CameraComponent>().Add(e);
        c.CameraObject = &o;
        c.Camera = camera;
        c.CameraTransform = &o.transform();
        c.isOnBoard = true;
        state().CameraEntity = e;
        state().FightSystems = !Tutorial::StageIsEnable;
    }
    void boardMonster(const Vec3& p) {
        engine::SceneObject& o = engine->scene()->createObject("TestMonster");
        o.transform().setPosition(p);
        const int e = world().NewEntity();
        world().GetPool<UnitTag>().Add(e);
        world().GetPool<OnBoardUnitTag>().Add(e);
        ViewComponent& v = world().GetPool<ViewComponent>().Add(e);
        v.EntityNumber = e;
        v.GameObject = &o;
        v.Transform = &o.transform();
    }
    Vec2 onScreen(const Vec3& p) { return Vec2(camera->worldToScreenPoint(p)); }

    // A scene at `stage` with its gate still shut: the first battle before the camera lands
    // (two monsters bought for the later battle stages, the merge stage out of preparation),
    // the first battle won for the collection stage, the collection sliding in (with one new
    // card) for the deck stage.
    void enter(Stage stage) {
        const bool hub = stage == Stage::DragAndDropNewCardInDeck;
        Tutorial::CurrentStage = hub ? stage : Stage::TwoBuysMonsters;
        start();
        switch (stage) {
            case Stage::TwoBuysMonsters:
            case Stage::MergeMonsters:
            case Stage::DragAndDropMonster:
                run(1.1f);  // the buy cards slide in
                landCamera();
                state().FightSystems = false;
                if (stage == Stage::MergeMonsters) state().PreparedSystems = false;
                if (stage != Stage::TwoBuysMonsters) {
                    boardMonster(kFirst);
                    boardMonster(kSecond);
                }
                break;
            case Stage::OpenCollection:
                state().PreparedSystems = false;  // the reward panel shows
                break;
            case Stage::DragAndDropNewCardInDeck: {
                UnitData card = state().Deck.DeckPlayer[0];
                card.UniqueID = 7;
                state().Collection.CollectionUnits = {card};
                ui().MainMenu->ToCollection();
                break;
            }
            case Stage::TutorialsOver:
                break;
        }
        Tutorial::CurrentStage = stage;
    }
    // What opens the stage's gate: the camera landing, preparation mode, the hub, the
    // collection panel in place.
    void open(Stage stage) {
        switch (stage) {
            case Stage::TwoBuysMonsters:
                state().FightSystems = true;
                break;
            case Stage::MergeMonsters:
                state().PreparedSystems = true;
                break;
            case Stage::OpenCollection:
                state().HubSystems = true;
                break;
            case Stage::DragAndDropNewCardInDeck:
                run(1.1f);
                break;
            default:
                break;
        }
    }
    void show(Stage stage) {
        enter(stage);
        open(stage);
        frame();
    }

    static constexpr Vec3 kFirst{-1.5f, 0, 0};
    static constexpr Vec3 kSecond{1.5f, 0, 0};
    engine::Camera* camera = nullptr;
};

// Each stage waits for its mode, then shows its overlay with its first text (holding the fight
// back in the battle), and changes the text when the player half-succeeds or goes wrong.
TEST_F(PresenterTest, GatesFirstTextsAndChangedTexts) {
    struct Case {
        Stage stage;
        const char* first;
        Vec2 pivot;
        std::function<void()> halfway;
        const char* changed;
    };
    const Case cases[] = {
        {Stage::TwoBuysMonsters,
         "Buy Monster!",
         {1, 0},
         [] { Tutorial::TwoBuysMonsters::AddSpawn(); },
         "And another one"},
        {Stage::MergeMonsters, "Merge Monsters!", {0.5f, 1}, nullptr, nullptr},
        {Stage::DragAndDropMonster,
         "Drag and drop\nmonster\non the floor!",
         {0.5f, 1},
         [] { Tutorial::DragAndDropMonster::SetTryingFarDrop(); },
         "You try\nso far!"},
        {Stage::OpenCollection, "Open your\ncollection!", {1, 1}, nullptr, nullptr},
        {Stage::DragAndDropNewCardInDeck,
         "Take your\nnew card!",
         {0.5f, 1},
         [] { Tutorial::DragAndDropNewCardInDeck::SetCardIsDragged(); },
         "Drag and drop\nin your deck!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Tutorial::StageName(c.stage));
        TearDown();
        SetUp();
        enter(c.stage);
        const bool battle = static_cast<int>(c.stage) <= 2;

        if (c.stage != Stage::DragAndDropMonster) {  // the drag stage has no gate
            run(0.2f);
            EXPECT_FALSE(shown());
            EXPECT_FALSE(Tutorial::StageIsEnable);
            EXPECT_FALSE(state().FightSystems);
        }

        open(c.stage);
        frame();
        EXPECT_EQ(Tutorial::CurrentStage, c.stage);
        EXPECT_TRUE(shown());
        EXPECT_TRUE(Tutorial::StageIsEnable);
        EXPECT_EQ(text(), c.first);
        EXPECT_EQ(pivot(), c.pivot);
        if (battle) {
            EXPECT_FALSE(state().FightSystems);
        }

        // Frames go by: the text stays until its condition holds.
        run(0.2f);
        EXPECT_EQ(text(), c.first);
        if (c.halfway) {
            c.halfway();
            frame();
            EXPECT_EQ(text(), c.changed);
            EXPECT_TRUE(shown());
            EXPECT_EQ(Tutorial::CurrentStage, c.stage);
        }
    }
}

// The hand points at what the stage is about: the first buy card, the collection button, the
// collection's first card, or it travels between two monsters or from a monster to the floor.
TEST_F(PresenterTest, HandAndFocusPointAtTheStagesTarget) {
    // Within a frame's worth of the hand's first move.
    const float kNear = 10.0f;
    show(Stage::TwoBuysMonsters);
    EXPECT_EQ(at(overlay().Hand), at(&ui().HolderCards->child(0)));
    EXPECT_EQ(at(overlay().Focus), at(&ui().HolderCards->child(0)));
    run(0.25f);  // halfway down a linear 0.5 s pulse to 0.8
    EXPECT_NEAR(overlay().Hand->localScale().x, 0.9f, 0.02f);

    TearDown();
    SetUp();
    show(Stage::MergeMonsters);
    const Vec2 a = onScreen(kFirst), b = onScreen(kSecond);
    EXPECT_NEAR(glm::distance(at(overlay().Hand), a), 0.0f, kNear);
    EXPECT_EQ(at(overlay().Focus), (a + b) * 0.5f);
    run(1.55f);  // the 1.5 s move to the other monster
    EXPECT_NEAR(glm::distance(at(overlay().Hand), b), 0.0f, 0.5f);
    run(2.5f);  // the press there, the way back: at the first monster again
    EXPECT_NEAR(glm::distance(at(overlay().Hand), a), 0.0f, 0.5f);
    run(1.1f);  // the press, and the loop starts over towards the other one
    EXPECT_GT(glm::distance(at(overlay().Hand), a), 1.0f);
    EXPECT_LT(glm::distance(at(overlay().Hand), b), glm::distance(a, b));

    TearDown();
    SetUp();
    show(Stage::DragAndDropMonster);
    const Vec2 floor = onScreen({0, 0, 10});
    EXPECT_NEAR(glm::distance(at(overlay().Hand), onScreen(kSecond)), 0.0f, kNear);
    EXPECT_EQ(at(overlay().Focus), (onScreen(kSecond) + floor) * 0.5f);
    run(1.55f);
    EXPECT_NEAR(glm::distance(at(overlay().Hand), floor), 0.0f, 0.5f);

    TearDown();
    SetUp();
    show(Stage::OpenCollection);
    EXPECT_EQ(at(overlay().Hand), at(&ui().MenuHolder->child(1)));
    EXPECT_EQ(at(overlay().Focus), at(&ui().MenuHolder->child(1)));
}

// Take the card, drop it back, take it again, drop it in the deck: the hint follows every step
// and the last drop ends the tutorial with the settings written.
TEST_F(PresenterTest, NewCardIntoTheDeckWithADropBackOnTheWay) {
    using Card = Tutorial::DragAndDropNewCardInDeck;
    show(Stage::DragAndDropNewCardInDeck);
    ASSERT_TRUE(shown());
    const int saved = savedStage();
    engine::Transform* card = nullptr;
    for (engine::Transform* c : ui().CollectionHolder->children())
        if (!card && c->object().activeSelf() && c->object().getComponent<CardInfo>()) card = c;
    ASSERT_NE(card, nullptr);
    const Vec2 cardAt = at(card), deckAt = at(ui().DeckHolder);
    EXPECT_EQ(at(overlay().Hand), cardAt);
    EXPECT_EQ(at(overlay().Focus), cardAt);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Card::SetCardIsDragged();
        frame();
        EXPECT_EQ(text(), "Drag and drop\nin your deck!");
        EXPECT_EQ(at(overlay().Focus), deckAt);
        EXPECT_EQ(pivot(), Vec2(0, 0.5f));
        run(1.0f);  // the hand is on its way to the deck (halfway in time, 3/4 eased)
        EXPECT_NEAR(glm::distance(at(overlay().Hand), cardAt + (deckAt - cardAt) * 0.75f), 0.0f,
                    10.0f);
        if (round == 1) break;

        Card::SetCardIsDroppedBack();
        frame();
        EXPECT_EQ(text(), "Take your\nnew card!");
        EXPECT_EQ(at(overlay().Hand), cardAt);
        EXPECT_EQ(at(overlay().Focus), cardAt);
        EXPECT_EQ(pivot(), Vec2(0.5f, 1));
        run(1.0f);  // pulsing at the card again: 2 s down to 0.7
        EXPECT_EQ(at(overlay().Hand), cardAt);
        EXPECT_NEAR(overlay().Hand->localScale().x, 0.85f, 0.02f);
    }
    EXPECT_EQ(savedStage(), saved);
    Card::SetCardIsDroppedInDeck();
    frame();
    EXPECT_EQ(Tutorial::CurrentStage, Stage::TutorialsOver);
    EXPECT_EQ(savedStage(), 5);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(Tutorial::StageIsEnable);
}

// The end of every stage, presenter by presenter: overlay hidden, hand still and at scale 1,
// the fight back on for the battle stages, the next stage, saved only after the last one.
TEST_F(PresenterTest, EndOfEachStage) {
    struct Case {
        Stage stage;
        std::function<void()> complete;
        const char* next;
    };
    const Case cases[] = {
        {Stage::TwoBuysMonsters,
         [] {
             Tutorial::TwoBuysMonsters::AddSpawn();
             Tutorial::TwoBuysMonsters::AddSpawn();
         },
         "MergeMonsters"},
        {Stage::MergeMonsters, [] { Tutorial::MergeMonsters::SetMonstersIsMerged(); },
         "DragAndDropMonster"},
        {Stage::DragAndDropMonster, [] { Tutorial::DragAndDropMonster::SetMonsterIsDropped(); },
         "OpenCollection"},
        {Stage::OpenCollection, [] { Tutorial::OpenCollection::SetCollectionIsOpened(); },
         "DragAndDropNewCardInDeck"},
        {Stage::DragAndDropNewCardInDeck,
         [] { Tutorial::DragAndDropNewCardInDeck::SetCardIsDroppedInDeck(); }, "TutorialsOver"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Tutorial::StageName(c.stage));
        TearDown();
        SetUp();
        only(c.stage);
        show(c.stage);
        run(0.2f);
        ASSERT_TRUE(shown());
        const int saved = savedStage();
        const bool battle = static_cast<int>(c.stage) <= 2;

        c.complete();
        frame();
        EXPECT_FALSE(shown());
        EXPECT_FALSE(Tutorial::StageIsEnable);
        EXPECT_EQ(static_cast<int>(Tutorial::CurrentStage), static_cast<int>(c.stage) + 1);
        EXPECT_EQ(state().Settings.TutorialStage, static_cast<int>(c.stage) + 1);
        EXPECT_TRUE(logged(std::string("Change stage on ") + c.next));
        EXPECT_EQ(savedStage(), c.stage == Stage::DragAndDropNewCardInDeck ? 5 : saved);
        EXPECT_EQ(state().FightSystems, battle);
        EXPECT_EQ(overlay().Hand->localScale(), Vec3(1, 1, 1));
        EXPECT_EQ(engine->service<engine::Tweens>()->killTweensOf(overlay().Hand->object()), 0);
    }
}

// Two purchases end the buying stage and, in the same frame, the merge stage holds the fight
// again; the merge hands over to the drag stage the same way; the fight runs once a monster is
// on the floor.
TEST_F(PresenterTest, BattleStagesChainWithinOneFrame) {
    show(Stage::TwoBuysMonsters);
    ASSERT_EQ(text(), "Buy Monster!");
    boardMonster(kFirst);
    boardMonster(kSecond);

    Tutorial::TwoBuysMonsters::AddSpawn();
    Tutorial::TwoBuysMonsters::AddSpawn();
    frame();
    EXPECT_EQ(Tutorial::CurrentStage, Stage::MergeMonsters);
    EXPECT_TRUE(shown());
    EXPECT_EQ(text(), "Merge Monsters!");
    EXPECT_TRUE(Tutorial::StageIsEnable);
    EXPECT_FALSE(state().FightSystems);

    Tutorial::MergeMonsters::SetMonstersIsMerged();
    frame();
    EXPECT_EQ(Tutorial::CurrentStage, Stage::DragAndDropMonster);
    EXPECT_EQ(text(), "Drag and drop\nmonster\non the floor!");
    EXPECT_FALSE(state().FightSystems);

    Tutorial::DragAndDropMonster::SetMonsterIsDropped();
    frame();
    EXPECT_EQ(Tutorial::CurrentStage, Stage::OpenCollection);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(Tutorial::StageIsEnable);
    EXPECT_TRUE(state().FightSystems);
    EXPECT_EQ(savedStage(), 0);  // the victory writes the stage, not the tutorial
}

// The buying stage holds the fight from the moment it is first switched on, but shows its
// overlay only once the camera is on the board.
TEST_F(PresenterTest, BuyingStageWaitsForTheCameraOnTheBoard) {
    enter(Stage::TwoBuysMonsters);
    CameraComponent& c = world().GetPool<CameraComponent>().Get(state().CameraEntity);
    c.isOnBoard = false;
    open(Stage::TwoBuysMonsters);
    frame();
    EXPECT_TRUE(Tutorial::StageIsEnable);
    EXPECT_FALSE(state().FightSystems);
    EXPECT_FALSE(shown());
    frame();  // held: the fight stays off while the stage waits
    EXPECT_FALSE(state().FightSystems);
    c.isOnBoard = true;
    frame();
    EXPECT_TRUE(shown());
    EXPECT_EQ(text(), "Buy Monster!");
}

// A retry of the first battle in the same process: the stage comes back from the settings
// (0, nothing was saved yet), the flags are still set, and the three battle stages end on the
// frame the camera lands, one after another, with the fight on.
TEST_F(PresenterTest, RetryKeepsTheFlagsAndTheBattleStagesEndAtOnce) {
    show(Stage::TwoBuysMonsters);
    boardMonster(kFirst);
    boardMonster(kSecond);
    Tutorial::TwoBuysMonsters::AddSpawn();
    Tutorial::TwoBuysMonsters::AddSpawn();
    frame();
    Tutorial::MergeMonsters::SetMonstersIsMerged();
    frame();
    Tutorial::DragAndDropMonster::SetMonsterIsDropped();
    frame();
    ASSERT_EQ(Tutorial::CurrentStage, Stage::OpenCollection);

    // The battle is lost; the defeat panel's retry reloads the scene.
    engine->log().clearEntries();
    start();
    EXPECT_EQ(Tutorial::CurrentStage, Stage::TwoBuysMonsters);
    EXPECT_EQ(Tutorial::TwoBuysMonsters::GetSpawnsValue(), 2);
    EXPECT_TRUE(Tutorial::MergeMonsters::isMerged());
    EXPECT_TRUE(Tutorial::DragAndDropMonster::isDropped());
    frame();
    EXPECT_EQ(Tutorial::CurrentStage, Stage::TwoBuysMonsters);  // the camera is still flying

    landCamera();
    frame();
    EXPECT_EQ(Tutorial::CurrentStage, Stage::OpenCollection);
    EXPECT_TRUE(state().FightSystems);
    EXPECT_FALSE(Tutorial::StageIsEnable);
    EXPECT_FALSE(shown());
    for (const char* next : {"MergeMonsters", "DragAndDropMonster", "OpenCollection"})
        EXPECT_TRUE(logged(std::string("Change stage on ") + next)) << next;
}

// Without monsters to point at, the merge and drag stages hold the fight and wait with the
// overlay hidden instead of pointing at stale places; the overlay comes with the monsters.
TEST_F(PresenterTest, HandWaitsForMonstersOnTheBoard) {
    for (Stage stage : {Stage::MergeMonsters, Stage::DragAndDropMonster}) {
        SCOPED_TRACE(Tutorial::StageName(stage));
        TearDown();
        SetUp();
        Tutorial::CurrentStage = stage;
        start();
        state().HubSystems = false;
        state().PreparedSystems = true;
        frame();
        landCamera();
        if (stage == Stage::MergeMonsters) boardMonster(kFirst);
        frame();
        EXPECT_TRUE(Tutorial::StageIsEnable);
        EXPECT_FALSE(state().FightSystems);
        EXPECT_FALSE(shown());
        boardMonster(kSecond);
        frame();
        EXPECT_TRUE(shown());
        EXPECT_NEAR(glm::distance(at(overlay().Hand),
                                  onScreen(stage == Stage::MergeMonsters ? kFirst : kSecond)),
                    0.0f, 10.0f);
    }
}

}  // namespace
}  // namespace game::test
