// Deck editing in the collection view of the shipped interface: a press becomes a drag only
// after the hold time, the held card follows the finger over both panels, and every release
// decides from what lies under the finger, changes the cards on screen and in the data, and
// saves both files.
#include <filesystem>

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets.h"
#include "game/battlefield/components.h"
#include "game/core/save_files.h"
#include "game/core/scripts.h"
#include "game/hub/components.h"
#include "game/hub/menu_mb.h"
#include "tests/game/hub_fixture.h"

namespace game::test {
namespace {

using Id = MonstersID::Value;
using engine::Vec2;

class DeckEditingTest : public HubFixture {
protected:
    // The deck's cards from the front (default: Vuvov), the owned ones in the collection
    // (default: Slev, Tinki, Sparky; the first with two upgrades of its own), the collection
    // view open and settled.
    void openCollection(std::vector<int> deckCards = {1}, std::vector<int> owned = {0, 2, 3}) {
        for (size_t i = 0; i < deckCards.size(); ++i) deck.DeckPlayer[i] = card(deckCards[i]);
        for (int c : owned) collection.CollectionUnits.push_back(card(c));
        collection.CollectionUnits.front().LevelCard = 2;  // a card with a history of its own
        collection.CollectionUnits.front().Health += 1;
        collection.CollectionUnits.front().Damage += 1;
        start();
        ui().MainMenu->ToCollection();
        run(1.1f);
    }
    engine::SceneObject& collectionCard(int i) { return ui().CollectionHolder->child(i).object(); }
    engine::Transform& slot(int i) { return ui().DeckHolder->child(i); }
    engine::SceneObject& deckCard(int i) { return slot(i).child(0).object(); }
    static Id idOf(engine::SceneObject& widget) {
        return widget.getComponent<CardInfo>()->MonsterID;
    }

    // What the two files hold, read back from disk.
    std::vector<int> savedDeck() {
        std::vector<int> ids;
        const engine::Json saved = ReadSaveJson(file("Deck.Save"));
        for (auto& s : saved["DeckPlayer"]) ids.push_back(s["MonsterID"]);
        return ids;
    }
    std::vector<int> savedCollection() {
        std::vector<int> ids;
        const engine::Json saved = ReadSaveJson(file("Collection.Save"));
        for (auto& c : saved["CollectionUnits"]) ids.push_back(c["MonsterID"]);
        return ids;
    }
    engine::Json savedCollectionEntry(Id id) {
        const engine::Json saved = ReadSaveJson(file("Collection.Save"));
        for (auto& c : saved["CollectionUnits"])
            if (c["MonsterID"] == int(id)) return c;
        return {};
    }
    void forgetSaves() {
        std::filesystem::remove(file("Deck.Save"));
        std::filesystem::remove(file("Collection.Save"));
    }
    bool centredIn(engine::SceneObject& widget, engine::Transform& place) {
        return widget.transform().parent() == &place &&
               glm::length(centre(widget) - centre(place)) < 0.5f;
    }
    engine::Sprite* background() {
        return ui().CollectionMenu->child(1).object().getComponent<engine::Image>()->sprite;
    }
    engine::Sprite* backgroundFor(int index) {
        return state().InterfaceConfigs->collectionBackground.at(size_t(index));
    }
    // A point on the screen with no interface object under it.
    Vec2 nowhere() {
        for (float y = 5; y < 960; y += 10)
            for (float x = 5; x < 540; x += 10)
                if (engine::GraphicRaycaster::RaycastAll(*engine->scene(), {x, y}).empty())
                    return {x, y};
        ADD_FAILURE() << "the hub has no free spot on the screen";
        return {0, 0};
    }
};

TEST_F(DeckEditingTest, ATapShorterThanTheHoldStartsNothing) {
    openCollection();
    engine::SceneObject& tinki = collectionCard(1);
    forgetSaves();
    press(centre(tinki), &tinki);
    hold(centre(tinki), 0.2f);
    release(centre(tinki));
    run(0.5f);

    EXPECT_TRUE(logged("Stop wait to drag"));
    EXPECT_FALSE(logged("Start drag"));
    EXPECT_EQ(count<DragWaitEvent>(), 0);
    EXPECT_EQ(count<DragCardEvent>(), 0);
    EXPECT_FALSE(state().isDrag);
    EXPECT_EQ(tinki.transform().parent(), ui().CollectionHolder);
    EXPECT_FALSE(std::filesystem::exists(file("Deck.Save")));
    EXPECT_FALSE(std::filesystem::exists(file("Collection.Save")));
}

// Held past 0.4 s the card lifts: over both panels, smaller, under the finger, transparent to
// rays, the collection no longer scrolling, and the deck slot under it marked.
TEST_F(DeckEditingTest, AHeldCardFollowsTheFingerAndMarksTheSlotUnderIt) {
    openCollection();
    engine::SceneObject& tinki = collectionCard(1);
    auto* scroll = ui().CollectionHolder->object().getComponentInParent<engine::ScrollView>();
    const engine::Color slotColour = slot(1).object().getComponent<engine::Image>()->color;

    press(centre(tinki), &tinki);
    hold(centre(tinki), 0.3f);
    EXPECT_EQ(count<DragCardEvent>(), 0) << "still within the hold time";
    hold(centre(tinki), 0.2f);
    ASSERT_EQ(count<DragCardEvent>(), 1);
    EXPECT_TRUE(logged("Start drag"));
    EXPECT_TRUE(state().isDrag);
    EXPECT_EQ(tinki.transform().parent(), ui().CollectionMenu);
    EXPECT_EQ(tinki.transform().siblingIndex(), ui().CollectionMenu->childCount() - 1);
    EXPECT_FALSE(tinki.getComponent<engine::Image>()->raycastTarget);
    EXPECT_FALSE(scroll->enabled());
    run(0.25f);
    EXPECT_NEAR(tinki.transform().localScale().x, 0.8f, 1e-4f);

    hold(centre(slot(1)), 0.3f);
    EXPECT_LT(glm::length(Vec2(tinki.transform().position()) - centre(slot(1))), 0.5f);
    EXPECT_NE(slot(1).object().getComponent<engine::Image>()->color, slotColour);
    hold(centre(slot(2)), 0.3f);
    EXPECT_EQ(slot(1).object().getComponent<engine::Image>()->color, slotColour);
    EXPECT_NE(slot(2).object().getComponent<engine::Image>()->color, slotColour);

    release(centre(slot(2)));
    EXPECT_EQ(slot(2).object().getComponent<engine::Image>()->color, slotColour);
    EXPECT_TRUE(scroll->enabled());
}

// Each drop, with what it leaves on screen and in both files read back from disk.
TEST_F(DeckEditingTest, Drops) {
    struct Case {
        const char* what;
        bool fromDeck;  // the dragged card: deck slot 0 (Vuvov) or collection card 1 (Tinki)
        enum { EmptySlot, OccupiedSlot, Collection, DeckArea, Nowhere } onto;
        std::vector<int> deck;        // saved MonsterIDs, slot order
        std::vector<int> collection;  // saved MonsterIDs, list order
    };
    const Case cases[] = {
        {"collection card onto an empty slot", false, Case::EmptySlot, {1, 2, 0}, {5, 3}},
        {"collection card onto an occupied slot", false, Case::OccupiedSlot, {2, 0, 0}, {5, 3, 1}},
        {"deck card onto an empty slot", true, Case::EmptySlot, {1, 0, 0}, {5, 2, 3}},
        {"deck card into the collection", true, Case::Collection, {0, 0, 0}, {5, 2, 3, 1}},
        {"deck card onto the deck panel", true, Case::DeckArea, {1, 0, 0}, {5, 2, 3}},
        {"deck card onto nothing", true, Case::Nowhere, {1, 0, 0}, {5, 2, 3}},
        {"collection card onto nothing", false, Case::Nowhere, {1, 0, 0}, {5, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        openCollection();
        engine::SceneObject& dragged = c.fromDeck ? deckCard(0) : collectionCard(1);
        engine::SceneObject& occupant = deckCard(0);
        engine::Transform& origin = *dragged.transform().parent();
        Vec2 to;
        switch (c.onto) {
            case Case::EmptySlot:
                to = centre(slot(2));
                break;
            case Case::OccupiedSlot:
                to = centre(slot(0));
                break;
            case Case::Collection:
                to = centre(ui().CollectionMenu->child(1)) + Vec2(0, 120);
                break;
            case Case::DeckArea: {
                // The deck panel between slots 0 and 1.
                const auto a = slot(0).object().getComponent<engine::RectTransform>()->screenRect();
                const auto b = slot(1).object().getComponent<engine::RectTransform>()->screenRect();
                to = Vec2((a.max().x + b.min.x) / 2, a.center().y);
                break;
            }
            case Case::Nowhere:
                to = nowhere();
                break;
        }
        forgetSaves();
        dragCard(dragged, to);

        EXPECT_EQ(savedDeck(), c.deck);
        EXPECT_EQ(savedCollection(), c.collection);
        EXPECT_EQ(count<DragCardEvent>(), 0);
        EXPECT_TRUE(dragged.getComponent<engine::Image>()->raycastTarget);
        switch (c.onto) {
            case Case::EmptySlot:
                EXPECT_TRUE(centredIn(dragged, slot(2)));
                break;
            case Case::OccupiedSlot: {
                // The two trade places; the card back in the collection keeps its stats.
                EXPECT_TRUE(centredIn(dragged, slot(0)));
                EXPECT_EQ(occupant.transform().parent(), ui().CollectionHolder);
                const engine::Json back = savedCollectionEntry(Id::Vuvov);
                EXPECT_EQ(back["UniqueID"], 0);
                EXPECT_EQ(back["Health"], card(1).Health);
                EXPECT_EQ(back["Damage"], card(1).Damage);
                break;
            }
            case Case::Collection:
                EXPECT_EQ(dragged.transform().parent(), ui().CollectionHolder);
                EXPECT_EQ(dragged.transform().siblingIndex(),
                          ui().CollectionHolder->childCount() - 1);
                EXPECT_EQ(state().Deck.DeckPlayer[0].Sprite, nullptr);
                break;
            case Case::DeckArea:
            case Case::Nowhere:
                if (c.fromDeck)
                    EXPECT_TRUE(centredIn(dragged, origin));
                else
                    EXPECT_EQ(dragged.transform().parent(), &origin);
                break;
        }
        // The files say what the game holds.
        for (int i = 0; i < Deck::kSlots; ++i)
            EXPECT_EQ(int(state().Deck.DeckPlayer[i].MonsterID), c.deck[size_t(i)]);
        // The drop settles back to full size, and only then is the drag over.
        EXPECT_TRUE(state().isDrag);
        run(0.25f);
        EXPECT_NEAR(dragged.transform().localScale().x, 1.0f, 1e-4f);
        EXPECT_FALSE(state().isDrag);
    }
}

// Two deck cards trade slots on the panel only (the deck's slot order is its own), whether the
// finger ends on the occupant or on the slot's rim beside it; both files are still written and
// both cards can be picked up again.
TEST_F(DeckEditingTest, DeckCardsTradeSlotsOnThePanelOnly) {
    struct Case {
        const char* what;
        bool rim;  // the release on the slot's edge, outside the occupant
    } cases[] = {{"onto the occupant", false}, {"onto the slot's rim", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        openCollection({1, 4}, {0});
        engine::SceneObject& vuvov = deckCard(0);
        engine::SceneObject& bable = deckCard(1);
        const auto rect = slot(1).object().getComponent<engine::RectTransform>()->screenRect();
        const Vec2 to = c.rim ? rect.min + Vec2(0.5f, 0.5f) : rect.center();
        if (c.rim) {
            ASSERT_EQ(&engine::GraphicRaycaster::RaycastAll(*engine->scene(), to)
                           .front()
                           .graphic->object(),
                      &slot(1).object())
                << "the rim should show the slot itself";
        }
        forgetSaves();
        dragCard(vuvov, to);

        EXPECT_TRUE(centredIn(vuvov, slot(1)));
        EXPECT_TRUE(centredIn(bable, slot(0)));
        EXPECT_EQ(savedDeck(), (std::vector<int>{1, 4, 0}));  // unchanged
        EXPECT_EQ(savedCollection(), (std::vector<int>{5}));
        EXPECT_TRUE(vuvov.getComponent<engine::Image>()->raycastTarget);
        EXPECT_TRUE(bable.getComponent<engine::Image>()->raycastTarget);
    }
}

// A collection card moved into the deck and a collection left with three cards: the panel's
// background follows the count; a collection card that traded places keeps its level.
TEST_F(DeckEditingTest, TheBackgroundFollowsTheCollectionAndTradedCardsKeepTheirLevel) {
    openCollection({1}, {0, 2, 3, 4});  // four owned cards
    ASSERT_EQ(background(), backgroundFor(1));
    dragCard(collectionCard(1), centre(slot(1)));
    EXPECT_EQ(background(), backgroundFor(0));

    // Slev (LevelCard 2, +1 health, +1 damage) trades places with Vuvov in slot 0.
    engine::SceneObject& slev = collectionCard(0);
    ASSERT_EQ(idOf(slev), Id::Slev);
    dragCard(slev, centre(slot(0)));
    run(0.25f);
    const UnitData& slot0 = state().Deck.DeckPlayer[0];
    EXPECT_EQ(slot0.MonsterID, Id::Slev);
    EXPECT_EQ(slot0.LevelCard, 2);
    EXPECT_EQ(slot0.Health, card(0).Health + 1);
    const engine::Json saved = ReadSaveJson(file("Deck.Save"))["DeckPlayer"][0];
    EXPECT_EQ(saved["LevelCard"], 2);
    EXPECT_EQ(savedCollection(), (std::vector<int>{3, 4, 1}));
}

// One press seen twice (two wait events) makes one drag, and nothing is left waiting.
TEST_F(DeckEditingTest, OnePressMakesOneDrag) {
    openCollection();
    engine::SceneObject& tinki = collectionCard(1);
    press(centre(tinki), &tinki);
    DragWaitEvent& twin = world().GetPool<DragWaitEvent>().Add(world().NewEntity());
    twin = world().GetPool<DragWaitEvent>().Get(world().Filter<ecs::Inc<DragWaitEvent>>().First());
    hold(centre(tinki), 0.5f);
    EXPECT_EQ(count<DragCardEvent>(), 1);
    EXPECT_EQ(count<DragWaitEvent>(), 0);
    release(centre(slot(1)));
    EXPECT_EQ(tinki.transform().parent(), &slot(1));
}

// From the release until the card has settled the play button refuses to start a battle.
TEST_F(DeckEditingTest, PlayWhileACardSettlesStartsNoBattle) {
    openCollection();
    dragCard(collectionCard(1), centre(slot(1)));
    ASSERT_TRUE(state().isDrag);
    ui().MainMenu->Play();  // closes the open collection view
    ui().MainMenu->Play();  // the card still settles
    EXPECT_TRUE(state().HubSystems);
    EXPECT_FALSE(state().PreparedSystems);
    run(1.2f);
    ui().MainMenu->Play();
    EXPECT_TRUE(state().PreparedSystems);
}

}  // namespace
}  // namespace game::test
