// The hub's main menu: the play button's refusals and the battle it starts, the collection view
// sliding in and out (background, card widgets, the collection button's lock) and the
// tutorial's hold on both.
#include "engine/ui/widgets.h"

#include <nlohmann/json.hpp>
#include "game/core/save_files.h"
#include "game/core/scripts.h"
#include "game/hub/components.h"
#include "game/hub/menu_mb.h"
#include "game/hub/panels.h"
#include "tests/game/interface_fixture.h"

namespace game::test {
namespace {

using Vec3 = engine::Vec3;

class MenuTest : public InterfaceFixture {
protected:
    // A hub scene (the tutorial is over unless `stage` says otherwise) with the starting deck.
    void startHub(Tutorial::Stage stage = Tutorial::Stage::TutorialsOver) {
        Tutorial::CurrentStage = stage;
        start();
    }
    MenuMB& menu() { return *ui().MainMenu; }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) engine->frame(1.0f / 60);
    }
    bool collectionButtonInteractable() {
        return ui().MenuHolder->child(1).object().getComponent<engine::Button>()->interactable;
    }
    // Collection widgets with a card on them.
    int collectionCards() {
        int n = 0;
        for (engine::Transform* c : ui().CollectionHolder->children()) {
            auto* info = c->object().getComponent<CardInfo>();
            n += info && static_cast<int>(info->MonsterID) > 0;
        }
        return n;
    }
    void ownCards(int n) {
        state().Collection.CollectionUnits.clear();
        for (int i = 0; i < n; ++i) {
            UnitData card = state().Deck.DeckPlayer[0];
            card.UniqueID = i + 1;
            state().Collection.CollectionUnits.push_back(card);
        }
    }
    engine::Sprite* background() {
        return object("Interface/Collection/CollectionPanel").getComponent<engine::Image>()->sprite;
    }
};

TEST_F(MenuTest, PlayStartsTheBattle) {
    startHub();
    state().Settings.Level = 4;
    menu().Play();

    EXPECT_TRUE(state().PreparedSystems);
    EXPECT_FALSE(state().HubSystems);
    EXPECT_FALSE(state().FightSystems);
    EXPECT_FALSE(object("Interface/Menu").activeSelf());
    EXPECT_FALSE(object("Interface/Back").activeSelf());
    EXPECT_TRUE(object("Interface/Resources").activeSelf());
    EXPECT_TRUE(object("Interface/BuyCards").activeSelf());
    EXPECT_EQ(levelStarts(), 1);
    for (auto& e : engine->log().entries())
        if (e.text.find("level_start") != std::string::npos) {
            EXPECT_NE(e.text.find("\"levelId\":\"Level_4\""), std::string::npos) << e.text;
            EXPECT_NE(e.text.find("\"gameType\":\"" + engine->scene()->name() + "\""),
                      std::string::npos)
                << e.text;
        }

    run(1.1f);
    InterfaceComponent& u = ui();
    EXPECT_EQ(u.HolderCards->position(), Vec3(0, -600, 0));  // TargetCardPanel
    EXPECT_EQ(object("Interface/Progress/Bar").transform().position(), Vec3(0, 800, 0));
    EXPECT_EQ(u.DeckHolder->position(), u.deafaultPosDeck);
    EXPECT_EQ(u.BiomHolder->position(), u.deafaultPosBiom);
    EXPECT_FLOAT_EQ(object("Interface/Hide").getComponent<engine::Image>()->alpha(), 0.0f);
    // The battle deck was laid out from the event.
    EXPECT_EQ(object("Interface/BuyCards/CardSlot0").transform().childCount(), 1);
    EXPECT_TRUE(world().Filter<ecs::Inc<PlayableDeckEvent>>().empty());
}

// A deck whose first slot is empty: the menu shows its two cards in the panel's first two
// places, and Play starts the battle with them.
TEST_F(MenuTest, ADeckWithAnEmptyFirstSlotPlays) {
    Tutorial::CurrentStage = Tutorial::Stage::TutorialsOver;
    start();
    state().Deck.DeckPlayer[2] = state().Deck.DeckPlayer[0];
    state().Deck.DeckPlayer[1] = state().Deck.DeckPlayer[0];
    state().Deck.DeckPlayer[1].UniqueID = 7;
    state().Deck.DeckPlayer[0] = UnitData{};
    state().Settings.TutorialStage = static_cast<int>(Tutorial::Stage::TutorialsOver);
    state().SaveDeck();
    state().SaveGameSetting();  // BaseDeck true on disk
    start();                    // the scene again, from the files
    auto placeHolds = [&](int place) -> int {
        engine::Transform& p = ui().DeckHolder->child(place);
        return p.childCount() ? p.child(0).object().getComponent<CardInfo>()->UniqueID : -1;
    };
    EXPECT_EQ(placeHolds(0), 7);
    EXPECT_EQ(placeHolds(1), state().Deck.DeckPlayer[2].UniqueID);
    EXPECT_EQ(placeHolds(2), -1);

    menu().Play();
    EXPECT_TRUE(state().PreparedSystems);
    EXPECT_EQ(levelStarts(), 1);
}

// Presses that do not start a battle leave the hub as it was.
TEST_F(MenuTest, PlayRefusals) {
    struct Case {
        const char* what;
        Tutorial::Stage stage;
        bool emptyDeck, dragging;
        bool attention;
    };
    const Case cases[] = {
        {"a card drag in progress", Tutorial::Stage::TutorialsOver, false, true, false},
        {"tutorial: open the collection first", Tutorial::Stage::OpenCollection, false, false,
         false},
        {"an empty deck", Tutorial::Stage::TutorialsOver, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        startHub(c.stage);
        if (c.emptyDeck)
            for (UnitData& slot : state().Deck.DeckPlayer) slot = UnitData{};
        state().isDrag = c.dragging;
        menu().Play();
        EXPECT_TRUE(state().HubSystems);
        EXPECT_FALSE(state().PreparedSystems);
        EXPECT_TRUE(object("Interface/Menu").activeSelf());
        EXPECT_EQ(levelStarts(), 0);
        EXPECT_EQ(object("Interface/Menu/Attention").activeSelf(), c.attention);
    }
}

// The popup grows to 1 in 0.25 s, stays 1.5 s, shrinks to 0 in 0.25 s and is hidden.
TEST_F(MenuTest, EmptyDeckAttentionPopup) {
    startHub();
    for (UnitData& slot : state().Deck.DeckPlayer) slot = UnitData{};
    engine::Transform& popup = object("Interface/Menu/Attention").transform();
    popup.setLocalScale({0, 0, 0});
    menu().Play();
    run(0.3f);
    EXPECT_EQ(popup.localScale(), Vec3(1, 1, 1));
    run(1.3f);
    EXPECT_TRUE(popup.object().activeSelf());
    EXPECT_EQ(popup.localScale(), Vec3(1, 1, 1));
    run(0.6f);
    EXPECT_FALSE(popup.object().activeSelf());
    EXPECT_EQ(popup.localScale(), Vec3(0, 0, 0));
}

TEST_F(MenuTest, PlayWhileTheCollectionIsOpenClosesItFirst) {
    startHub();
    menu().ToCollection();
    ASSERT_TRUE(state().inCollection);
    menu().Play();
    EXPECT_FALSE(state().inCollection);
    EXPECT_FALSE(menu().isOpen);
    EXPECT_TRUE(state().HubSystems);
    EXPECT_EQ(levelStarts(), 0);
    menu().Play();
    EXPECT_TRUE(state().PreparedSystems);
    EXPECT_EQ(levelStarts(), 1);
}

TEST_F(MenuTest, CollectionBackgroundFollowsTheCardCount) {
    struct Case {
        int cards;
        int background;  // -1: left as it was
    } cases[] = {{3, 0}, {5, 1}, {4, 1}, {7, -1}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cards);
        TearDown();
        SetUp();
        startHub();
        engine::Sprite* before = background();
        ownCards(c.cards);
        menu().ToCollection();
        const auto& sprites = state().InterfaceConfigs->collectionBackground;
        EXPECT_EQ(background(), c.background < 0 ? before : sprites[c.background]);
        EXPECT_EQ(collectionCards(), c.cards);
    }
}

// Open and close twice: the widgets are made anew on every opening and gone after every
// closing slide, except a widget without a card; the collection button stays locked while the
// panel slides.
TEST_F(MenuTest, OpeningAndClosingTheCollection) {
    startHub();
    ownCards(2);
    engine::SceneObject& blank = engine->scene()->createObject("Blank", ui().CollectionHolder);
    blank.addComponent<CardInfo>();
    InterfaceComponent& u = ui();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        menu().ToCollection();
        EXPECT_TRUE(state().inCollection);
        EXPECT_TRUE(u.Back->object().activeSelf());
        EXPECT_FALSE(collectionButtonInteractable());
        EXPECT_EQ(collectionCards(), 2);
        run(1.1f);
        EXPECT_TRUE(collectionButtonInteractable());
        EXPECT_EQ(u.CollectionMenu->child(1).position(), Vec3(0, 100, 0));  // TargetCollection
        EXPECT_EQ(u.MenuHolder->child(0).child(0).position(), Vec3(100, 800, 0));
        EXPECT_EQ(u.MenuHolder->child(0).child(0).localScale(), Vec3(0.75f, 0.75f, 0.75f));
        EXPECT_EQ(u.MenuHolder->child(1).position(), Vec3(300, 800, 0));
        // There the collection button heads the view: half its size (its label grown back).
        EXPECT_EQ(u.MenuHolder->child(1).localScale(), Vec3(0.5f, 0.5f, 0.5f));
        EXPECT_EQ(u.Back->position(), Vec3(50, 900, 0));
        EXPECT_EQ(u.BiomHolder->position(), u.deafaultPosBiom);

        menu().ToCollection();
        EXPECT_FALSE(state().inCollection);
        EXPECT_FALSE(collectionButtonInteractable());
        EXPECT_EQ(collectionCards(), 2);  // until the slide has ended
        run(1.1f);
        EXPECT_TRUE(collectionButtonInteractable());
        EXPECT_FALSE(u.Back->object().activeSelf());
        EXPECT_EQ(collectionCards(), 0);
        EXPECT_EQ(u.CollectionHolder->childCount(), 1);  // the blank one
        EXPECT_EQ(u.CollectionMenu->child(1).position(), u.defaultPosCollection);
        EXPECT_EQ(u.MenuHolder->child(0).child(0).position(), u.defaultPosPlayButton);
        EXPECT_EQ(u.MenuHolder->child(0).child(0).localScale(), Vec3(1, 1, 1));
        EXPECT_EQ(u.MenuHolder->child(1).position(), u.defaultPosCollectionButton);
        EXPECT_EQ(u.MenuHolder->child(1).localScale(), Vec3(1, 1, 1));
        EXPECT_EQ(u.BiomHolder->position(), Vec3(200, 0, 0));  // TargetBiom
    }
}

// A card pressed on the panel while it slides away (the input opens the view from a card) does
// not open it again halfway: the slide ends with the view closed and its widgets gone, and the
// next opening shows each card once.
TEST_F(MenuTest, ACardPressedWhileTheViewClosesDoesNotReopenIt) {
    startHub();
    ownCards(2);
    menu().ToCollection();
    run(1.1f);
    menu().ToCollection();
    run(0.5f);
    menu().ToCollection();
    EXPECT_FALSE(menu().isOpen);
    EXPECT_FALSE(state().inCollection);
    run(0.6f);
    EXPECT_EQ(collectionCards(), 0);
    EXPECT_FALSE(ui().Back->object().activeSelf());
    EXPECT_EQ(ui().CollectionMenu->child(1).position(), ui().defaultPosCollection);

    menu().ToCollection();
    run(1.1f);
    EXPECT_TRUE(menu().isOpen);
    EXPECT_EQ(collectionCards(), 2);
    EXPECT_TRUE(ui().Back->object().activeSelf());
}

TEST_F(MenuTest, TutorialStagesInTheCollection) {
    // Stage 3: opening is what the stage asks for; the panel counts as open once the
    // collection button has arrived.
    startHub(Tutorial::Stage::OpenCollection);
    menu().ToCollection();
    EXPECT_TRUE(Tutorial::OpenCollection::isOpened());
    EXPECT_FALSE(Tutorial::DragAndDropNewCardInDeck::PanelIsOpened());
    run(1.1f);
    EXPECT_TRUE(Tutorial::DragAndDropNewCardInDeck::PanelIsOpened());

    // Stage 4: the view cannot be closed.
    Tutorial::CurrentStage = Tutorial::Stage::DragAndDropNewCardInDeck;
    menu().ToCollection();
    EXPECT_TRUE(menu().isOpen);
    EXPECT_TRUE(state().inCollection);
    EXPECT_TRUE(collectionButtonInteractable());

    // Outside those stages neither flag is touched.
    Tutorial::ResetForTests();
    Tutorial::CurrentStage = Tutorial::Stage::TutorialsOver;
    menu().ToCollection();
    run(1.1f);
    menu().ToCollection();
    run(1.1f);
    EXPECT_FALSE(Tutorial::OpenCollection::isOpened());
    EXPECT_FALSE(Tutorial::DragAndDropNewCardInDeck::PanelIsOpened());
}

// Leaving the editor for the menu saves the cards and takes the editor away for the scene;
// retrying the level loads the same scene afresh without saving anything.
TEST_F(MenuTest, ToMenuAndRetry) {
    startHub();
    ownCards(2);
    menu().ToCollection();
    object("Interface/Menu").setActive(false);
    ui().CollectionManager->ToMenu();
    EXPECT_TRUE(object("Interface/Menu").activeSelf());
    EXPECT_FALSE(object("Interface/Collection").activeSelf());
    engine->frame(1.0f / 60);
    EXPECT_EQ(collectionCards(), 0);
    EXPECT_EQ(ui().DeckHolder->childCount(), 3);  // the slots themselves carry no card
    EXPECT_EQ(ReadSaveJson(file("Collection.Save"))["CollectionUnits"].size(), 2u);

    state().Deck.DeckPlayer[1] = state().Deck.DeckPlayer[0];  // not saved
    const int level = state().Settings.Level;
    engine->scene()->createObject("FromTheFirstLoad");
    ui().LosePanel->Retry();
    engine->frame(1.0f / 60);
    engine->frame(1.0f / 60);
    startup = engine->scene()->findObjectOfType<EcsStartup>();
    ASSERT_NE(startup, nullptr);
    EXPECT_EQ(engine->scene()->find("FromTheFirstLoad"), nullptr);
    EXPECT_EQ(engine->scene()->buildIndex(), 1);
    EXPECT_EQ(state().Settings.Level, level);
    EXPECT_TRUE(state().Deck.DeckPlayer[1].empty());
}

}  // namespace
}  // namespace game::test
