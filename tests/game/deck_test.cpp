// The starting deck, the battle deck laid out as buy cards, and buying from it.
#include "engine/ui/widgets.h"

#include <nlohmann/json.hpp>
#include "game/battlefield/buy_card_mb.h"
#include "game/battlefield/components.h"
#include "game/core/components.h"
#include "game/core/resources_mb.h"
#include "game/core/save_files.h"
#include "game/core/scripts.h"
#include "game/hub/components.h"
#include "tests/game/interface_fixture.h"

namespace game::test {
namespace {

// Checks how a deck travels from the save files to the battle's buy cards and what a purchase
// does. Tests of the saved deck call start() directly; the others go through startBattle, which
// lays the deck out as cards and adds a board, after which BuyUnit is called and gold, overlays
// and pending spawn events are read. Purchases are checked before another frame runs, so the spawn
// requests are still there to read. Table tests call TearDown and SetUp for each row, so gold,
// cards and boards don't carry over.
class DeckTest : public InterfaceFixture {
protected:
    // A hub scene whose deck holds the starting card in slot 0 and a copy of it in slot 2,
    // laid out as buy cards, with a board of `slots` empty slots.
    void startBattle(int slots = 2) {
        Tutorial::CurrentStage = Tutorial::Stage::TutorialsOver;
        start();
        // Slots 0 and 2 differ only in cost, 5 against 15, and slot 1 stays empty, so a layout
        // that closed the gap would show.
        state().Deck.DeckPlayer[2] = state().Deck.DeckPlayer[0];
        state().Deck.DeckPlayer[2].Cost = 15;
        state().PreparedSystems = true;
        // The event has to exist before the frame below, which turns the deck into buy cards;
        // card() and overlayShown() depend on that layout.
        world().GetPool<PlayableDeckEvent>().Add(world().NewEntity());
        engine->frame(1.0f / 60);

        engine::SceneObject& board = engine->scene()->createObject("Board");
        // With `slots` at 0 the board exists but has no children, which is the "no free slot" row
        // of Buying.
        for (int i = 0; i < slots; ++i)
            engine->scene()
                ->createObject("Slot" + std::to_string(i), &board.transform())
                .transform()
                .setLocalPosition({float(i), 0, 0});
        const ecs::Entity e = world().NewEntity();
        world().GetPool<ViewComponent>().Add(e).Transform = &board.transform();
        state().BoardEntity = e;
        boardObject = &board;
    }
    BuyCardMB& buy() { return *ui().BuyCard; }
    CardInfo* card(int slot) {
        return ui().HolderCards->child(slot).object().getComponentInChildren<CardInfo>(true);
    }
    // The overlay is found by position, as the third child of the slot's first child, so
    // reordering the card's children breaks this lookup.
    bool overlayShown(int slot) {
        return ui()
            .HolderCards->child(slot)
            .child(0)
            .child(2)
            .object()
            .getComponent<engine::Image>()
            ->enabled();
    }
    // Gold is moved by the difference, and an equal amount calls neither method: removing 0 would
    // write the "minus value" line that Buying looks for.
    void setGold(int gold) {
        const int have = state().GetPlayerGold();
        if (gold > have) state().AddPlayerGold(gold - have);
        if (gold < have) state().RevomePlayerGold(have - gold);
    }
    // Returns copies of the requests still waiting, so call it before a frame lets the spawning
    // system run.
    std::vector<MonsterSpawnEvent> spawns() {
        std::vector<MonsterSpawnEvent> out;
        for (ecs::Entity e : world().Filter<ecs::Inc<MonsterSpawnEvent>>())
            out.push_back(world().GetPool<MonsterSpawnEvent>().Get(e));
        return out;
    }

    // Not owned: the scene holds the board, and each startBattle call points this at the new one.
    engine::SceneObject* boardObject = nullptr;
};

TEST_F(DeckTest, FreshSaveGetsTheStartingCardInSlotZero) {
    Tutorial::CurrentStage = Tutorial::Stage::TutorialsOver;
    start();
    const UnitData& slot = state().Deck.DeckPlayer[0];
    EXPECT_EQ(slot.MonsterID, MonstersID::Value::Vuvov);  // catalogue entry 1
    EXPECT_EQ(slot.LevelCard, 0);
    EXPECT_EQ(slot.Cost, 5);
    EXPECT_TRUE(state().Deck.DeckPlayer[1].empty());
    EXPECT_TRUE(state().Deck.DeckPlayer[2].empty());
    EXPECT_TRUE(state().Settings.BaseDeck);
    EXPECT_EQ(ReadSaveJson(file("Deck.Save"))["DeckPlayer"][0]["MonsterID"], 1);
    // The flag waits for the next settings write.
    EXPECT_EQ(ReadSaveJson(file("Settings.Save"))["BaseDeck"], false);
    // The menu's deck panel shows it in its first place.
    EXPECT_EQ(ui().DeckHolder->child(0).childCount(), 1);
    EXPECT_EQ(ui().DeckHolder->child(1).childCount(), 0);
}

TEST_F(DeckTest, SetUpSaveKeepsItsDeck) {
    Tutorial::CurrentStage = Tutorial::Stage::TutorialsOver;
    start();
    // Slot 0 is emptied so that a starting card dealt again on the second start would be noticed
    // there.
    state().Deck.DeckPlayer[0] = UnitData{};
    state().Deck.DeckPlayer[1].MonsterID = MonstersID::Value::Tinki;
    state().Deck.DeckPlayer[1].Cost = 15;
    state().SaveDeck();
    state().SaveGameSetting();  // BaseDeck true on disk
    start();                    // the same scene again, from the files
    EXPECT_TRUE(state().Deck.DeckPlayer[0].empty());
    EXPECT_EQ(state().Deck.DeckPlayer[1].MonsterID, MonstersID::Value::Tinki);
    // The deck panel is left-aligned: the only card takes the first place.
    EXPECT_EQ(ui().DeckHolder->child(0).childCount(), 1);
}

// Unlike the menu's deck panel, the battle holder doesn't close gaps: the empty slot 1 hides its
// place and the second card stays in place 2.
TEST_F(DeckTest, BattleDeckKeepsTheDeckPlaces) {
    startBattle();
    EXPECT_NE(card(0), nullptr);
    EXPECT_FALSE(ui().HolderCards->child(1).object().activeSelf());
    ASSERT_NE(card(2), nullptr);
    EXPECT_TRUE(ui().HolderCards->child(2).object().activeSelf());
    EXPECT_EQ(card(2)->Cost, 15);
    EXPECT_EQ(card(2)->MonsterID, MonstersID::Value::Vuvov);
    EXPECT_EQ(card(2)->LevelCard, 7);  // the template's value
    // Overlays refreshed for 20 gold.
    EXPECT_FALSE(overlayShown(0));
    EXPECT_FALSE(overlayShown(2));
    EXPECT_TRUE(world().Filter<ecs::Inc<PlayableDeckEvent>>().empty());
}

// The limit is fixed: at 10 gold the card costing 15 has no overlay, while at 9 the one costing 5
// is covered though it can be paid for.
TEST_F(DeckTest, OverlayShowsBelowTenGoldWhateverTheCost) {
    startBattle();
    for (int gold : {9, 10, 0, 135}) {
        setGold(gold);
        buy().CheckButtons();
        EXPECT_EQ(overlayShown(0), gold < 10) << gold;
        EXPECT_EQ(overlayShown(2), gold < 10) << gold;
    }
}

TEST_F(DeckTest, Buying) {
    struct Case {
        const char* what;
        int gold, button, cost, freeSlots;
        int goldAfter, spawned;
        bool overlayAfter;
        bool unbuildable = false;  // the card's monster has no model for its level
    } cases[] = {
        {"affordable", 20, 0, 5, 2, 15, 1, false},
        {"under the overlay line but affordable", 9, 0, 5, 2, 4, 1, true},
        {"not enough gold", 12, 2, 15, 2, 12, 0, false},
        {"no free slot", 20, 0, 5, 0, 20, 0, false},
        {"free card", 20, 0, 0, 2, 20, 1, false},
        {"a card whose monster cannot be built", 20, 0, 5, 2, 20, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        startBattle(c.freeSlots);
        setGold(c.gold);
        // The price is changed on the laid-out card, not in the deck, because the purchase charges
        // what the card holds.
        card(c.button)->Cost = c.cost;
        // A level other than 1, so that the Level check below proves the card's level isn't passed
        // on.
        card(c.button)->LevelCard = 3;
        if (c.unbuildable) card(c.button)->VisualAndAnimations.clear();
        // Drops the lines written during setup, so the log checks below see this purchase alone.
        engine->log().clearEntries();
        buy().BuyUnit(c.button);
        EXPECT_EQ(state().GetPlayerGold(), c.goldAfter);
        const auto events = spawns();
        ASSERT_EQ(static_cast<int>(events.size()), c.spawned);
        EXPECT_EQ(overlayShown(c.button), c.overlayAfter);
        // A free card is still bought, but taking 0 gold logs this line; the row ends with 20 gold
        // and one spawn.
        EXPECT_EQ(logged("Trying to remove minus value for PlayerGold!"), c.cost <= 0);
        EXPECT_EQ(logged("cannot be bought, no gold taken"), c.unbuildable);
        if (c.spawned) {
            EXPECT_EQ(ui().Resources->_playerCoinAmount->text, std::to_string(c.goldAfter));
            const MonsterSpawnEvent& ev = events[0];
            EXPECT_EQ(ev.Holder, &boardObject->transform().child(0));
            EXPECT_EQ(ev.Level, 1);  // whatever the card's level
            EXPECT_TRUE(ev.isFriendly);
            EXPECT_EQ(ev.Cost, c.cost);
            EXPECT_EQ(ev.Health, 60);
            EXPECT_EQ(ev.MonsterID, MonstersID::Value::Vuvov);
        }
    }
}

// Two taps before the spawning system runs: the second goes to the next slot, and with only
// one slot it takes no gold.
TEST_F(DeckTest, TwoTapsInOneFrameReserveTwoSlots) {
    for (int slots : {2, 1}) {
        SCOPED_TRACE(slots);
        TearDown();
        SetUp();
        startBattle(slots);
        buy().BuyUnit(0);
        // No frame runs between the taps, so no monster stands on the first slot yet; the pending
        // request alone must mark it as taken.
        buy().BuyUnit(0);
        const auto events = spawns();
        ASSERT_EQ(static_cast<int>(events.size()), slots);
        if (slots == 2) {
            EXPECT_NE(events[0].Holder, events[1].Holder);
        }
        // Two slots leave 20 - 10 = 10 gold; one slot leaves 20 - 5 = 15, though the second tap
        // could have been paid for.
        EXPECT_EQ(state().GetPlayerGold(), 20 - 5 * slots);
    }
}

TEST_F(DeckTest, ThePopShrinksTheCardAndBringsItBack) {
    startBattle();
    buy().BuyUnit(0);
    engine::Transform& slot = ui().HolderCards->child(0);
    // The pop scales the holder's place, not the card inside it: 12 frames reach the small size of
    // 0.9, and 14 more, about 0.43 s in total, cover the way back to 1.
    for (int i = 0; i < 12; ++i) engine->frame(1.0f / 60);  // 0.2 s
    EXPECT_NEAR(slot.localScale().x, 0.9f, 1e-3);
    for (int i = 0; i < 14; ++i) engine->frame(1.0f / 60);
    EXPECT_NEAR(slot.localScale().x, 1.0f, 1e-3);
}

}  // namespace
}  // namespace game::test
