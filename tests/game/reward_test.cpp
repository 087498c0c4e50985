// The reward of a won battle on the shipped game (five monsters in the catalogue): which card it
// gives or upgrades, what reaches the save files, and the reveal that leads to the next level.
#include <algorithm>

#include <nlohmann/json.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ui/widgets.h"
#include "game/combat/components.h"
#include "game/core/save_files.h"
#include "game/core/scripts.h"
#include "game/hub/components.h"
#include "game/hub/menu_mb.h"
#include "game/hub/panels.h"
#include "game/hub/reward_mb.h"
#include "tests/game/hub_fixture.h"

namespace game::test {
namespace {

using Id = MonstersID::Value;

class RewardTest : public HubFixture {
protected:
    // A won battle: the level and the new-card index as the win left them, the reward raised
    // and decided on the next frame.
    void win(int level, int maxRewarded = 2) {
        state().Settings.Level = level;
        state().Settings.MaxLevelRewardedCard = maxRewarded;
        state().Settings.SceneNumber = 2;
        world().GetPool<RewardComponentEvent>().Add(world().NewEntity());
        forgetSaves();
        frame();
    }
    void forgetSaves() {
        std::filesystem::remove(file("Deck.Save"));
        std::filesystem::remove(file("Collection.Save"));
    }
    bool saved(const char* name) { return std::filesystem::exists(file(name)); }
    engine::Json savedCards(const char* name, const char* list) {
        return ReadSaveJson(file(name))[list];
    }
    CardInfo& rewardCard() {
        return *ui().RewardHolder->child(1).object().getComponent<CardInfo>();
    }
    std::vector<Id> collectionIds() {
        std::vector<Id> ids;
        for (const UnitData& u : state().Collection.CollectionUnits) ids.push_back(u.MonsterID);
        return ids;
    }
    void tap(engine::SceneObject& o) {
        pointer(centre(o), true);
        frame();
        pointer(centre(o), false);
        frame();
    }
};

// A new card: the tutorial's card at stage OpenCollection, or the next catalogue entry at
// every third level while the catalogue has new ones to give (levels 3 and 6 for five).
TEST_F(RewardTest, NewCards) {
    struct Case {
        const char* what;
        Tutorial::Stage stage;
        int level, maxRewarded;
        Id card;
    } cases[] = {
        {"the tutorial's card, whatever the level", Tutorial::Stage::OpenCollection, 3, 4,
         Id::Tinki},
        {"level 3", Tutorial::Stage::TutorialsOver, 3, 3, Id::Sparky},
        {"level 6", Tutorial::Stage::TutorialsOver, 6, 4, Id::Bable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        deck.DeckPlayer[0] = card(1);
        collection.CollectionUnits.push_back(card(0));
        start();
        Tutorial::CurrentStage = c.stage;
        win(c.level, c.maxRewarded);

        EXPECT_EQ(collectionIds(), (std::vector<Id>{Id::Slev, c.card}));
        EXPECT_EQ(state().Collection.CollectionUnits.back().LevelCard, 0);
        const engine::Json saved = savedCards("Collection.Save", "CollectionUnits");
        ASSERT_EQ(saved.size(), 2u);
        EXPECT_EQ(saved[1]["MonsterID"], int(c.card));
        EXPECT_EQ(saved[1]["LevelCard"], 0);
        EXPECT_EQ(saved[1]["UniqueID"], 0);
        EXPECT_FALSE(this->saved("Deck.Save"));
        EXPECT_EQ(state().Deck.DeckPlayer[0].LevelCard, 0);  // nothing upgraded
        // Face down: the panel shows, the card holds the reward but is not shown yet.
        EXPECT_TRUE(ui().RewardPanelHolder->object().activeSelf());
        EXPECT_TRUE(ui().RewardHolder->object().activeSelf());
        EXPECT_EQ(rewardCard().MonsterID, c.card);
        EXPECT_FALSE(rewardCard().object().activeSelf());
        EXPECT_EQ(count<RewardComponentEvent>(), 0);
        EXPECT_EQ(count<NewMonster>(), 0);
    }
}

// A new card is always a monster not owned yet: with the designated one owned (a save made by
// hand), the nearest one missing below it, else above it; with all five owned, an upgrade.
TEST_F(RewardTest, ANewCardIsNeverOneAlreadyOwned) {
    struct Case {
        const char* what;
        Tutorial::Stage stage;
        std::vector<int> deckCards, collectionCards;  // catalogue entries
        Id given;                                     // Default: an upgrade instead
    } cases[] = {
        {"Sparky in the deck: Slev", Tutorial::Stage::TutorialsOver, {1, 2, 3}, {}, Id::Slev},
        {"Sparky, Tinki, Vuvov and Slev owned: Bable", Tutorial::Stage::TutorialsOver,
         {1, 3}, {2, 0}, Id::Bable},
        {"the tutorial's Tinki owned: Vuvov", Tutorial::Stage::OpenCollection, {2}, {}, Id::Vuvov},
        {"all five owned: an upgrade", Tutorial::Stage::TutorialsOver, {1, 2, 3}, {0, 4},
         Id::Default},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        for (size_t i = 0; i < c.deckCards.size(); ++i) deck.DeckPlayer[i] = card(c.deckCards[i]);
        for (int m : c.collectionCards) collection.CollectionUnits.push_back(card(m));
        start();
        Tutorial::CurrentStage = c.stage;
        win(3, 3);

        std::vector<Id> owned;
        for (const UnitData& u : state().Collection.CollectionUnits) owned.push_back(u.MonsterID);
        for (const UnitData& u : state().Deck.DeckPlayer)
            if (!u.empty()) owned.push_back(u.MonsterID);
        std::sort(owned.begin(), owned.end());
        EXPECT_EQ(std::adjacent_find(owned.begin(), owned.end()), owned.end())
            << "a monster is owned twice";
        if (c.given != Id::Default) {
            EXPECT_EQ(rewardCard().MonsterID, c.given);
            EXPECT_EQ(rewardCard().LevelCard, 0);
            ASSERT_FALSE(state().Collection.CollectionUnits.empty());
            EXPECT_EQ(state().Collection.CollectionUnits.back().MonsterID, c.given);
            EXPECT_EQ(savedCards("Collection.Save", "CollectionUnits").back()["MonsterID"],
                      int(c.given));
        } else {
            EXPECT_EQ(owned.size(), 5u);
            EXPECT_EQ(rewardCard().LevelCard, 1) << "an upgrade to level 1";
            EXPECT_TRUE(saved("Deck.Save") || saved("Collection.Save"));
        }
        EXPECT_EQ(count<RewardComponentEvent>(), 0);
    }
}

// A NewMonster event for a monster the player owns (raised by anything but the reward) adds
// nothing and says so.
TEST_F(RewardTest, AnOwnedMonsterIsNotAddedTwice) {
    deck.DeckPlayer[0] = card(1);
    collection.CollectionUnits.push_back(card(2));
    start();
    forgetSaves();
    for (int m : {1, 2}) {
        rewardCard().SetData(card(m));
        world().GetPool<NewMonster>().Add(world().NewEntity()).cardInfo = &rewardCard();
        frame();
    }
    EXPECT_EQ(collectionIds(), (std::vector<Id>{Id::Tinki}));
    EXPECT_FALSE(saved("Collection.Save"));
    EXPECT_EQ(count<NewMonster>(), 0);
    int warnings = 0;
    for (const std::string& w : engine->log().texts(engine::LogLevel::Warning))
        warnings += w.find("owned already") != std::string::npos;
    EXPECT_EQ(warnings, 2);
}

// Every other win upgrades one owned card; at level 9 five monsters have all been given.
TEST_F(RewardTest, UpgradesOfASingleCard) {
    struct Case {
        const char* what;
        bool inDeck;  // the one card: deck slot 1 or the collection
        int level, levelCardBefore;
        int levelCardAfter;
        float health, damage;  // gains
    } cases[] = {
        {"level 9, a collection card at 0: +1 health", false, 9, 0, 1, 1, 0},
        {"level 4, a deck card at 0: +1 health", true, 4, 0, 1, 1, 0},
        {"level 5, a collection card at 1: +1 damage", false, 5, 1, 2, 0, 1},
        {"level 7, a deck card at 4: +1 damage", true, 7, 4, 5, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        UnitData vuvov = card(1);
        vuvov.LevelCard = c.levelCardBefore;
        if (c.inDeck)
            deck.DeckPlayer[1] = vuvov;
        else
            collection.CollectionUnits.push_back(vuvov);
        start();
        win(c.level);

        const UnitData& after =
            c.inDeck ? state().Deck.DeckPlayer[1] : state().Collection.CollectionUnits.at(0);
        EXPECT_EQ(after.LevelCard, c.levelCardAfter);
        EXPECT_EQ(after.Health, card(1).Health + c.health);
        EXPECT_EQ(after.Damage, card(1).Damage + c.damage);
        // Only the file holding the card is written, and it holds the upgrade.
        EXPECT_EQ(saved("Deck.Save"), c.inDeck);
        EXPECT_EQ(saved("Collection.Save"), !c.inDeck);
        const engine::Json cards = c.inDeck ? savedCards("Deck.Save", "DeckPlayer")[1]
                                            : savedCards("Collection.Save", "CollectionUnits")[0];
        EXPECT_EQ(cards["LevelCard"], c.levelCardAfter);
        EXPECT_EQ(cards["Health"], after.Health);
        EXPECT_EQ(rewardCard().MonsterID, Id::Vuvov);
        EXPECT_EQ(rewardCard().LevelCard, c.levelCardAfter);
        EXPECT_EQ(collectionIds().size(), c.inDeck ? 0u : 1u);  // no new card
        EXPECT_EQ(count<RewardComponentEvent>(), 0);
    }
}

// A card reaching a multiple of 3 gains nothing and is set aside (both files saved); with no
// other candidate the reward is decided again on the next frame, and then it gains health.
TEST_F(RewardTest, ACardSetAsideAtLevelThreeIsUpgradedOnTheNextFrame) {
    UnitData vuvov = card(1);
    vuvov.LevelCard = 2;
    collection.CollectionUnits.push_back(vuvov);
    start();
    win(4);
    EXPECT_EQ(state().Collection.CollectionUnits[0].LevelCard, 3);
    EXPECT_EQ(state().Collection.CollectionUnits[0].Health, card(1).Health);
    EXPECT_TRUE(saved("Deck.Save"));
    EXPECT_EQ(savedCards("Collection.Save", "CollectionUnits")[0]["LevelCard"], 3);
    EXPECT_EQ(count<RewardComponentEvent>(), 1);

    frame();
    EXPECT_EQ(state().Collection.CollectionUnits[0].LevelCard, 4);
    EXPECT_EQ(state().Collection.CollectionUnits[0].Health, card(1).Health + 1);
    EXPECT_EQ(savedCards("Collection.Save", "CollectionUnits")[0]["LevelCard"], 4);
    EXPECT_EQ(count<RewardComponentEvent>(), 0);
}

// Nothing owned at all: one warning, and the reward is not decided again every frame.
TEST_F(RewardTest, NothingToUpgradeWarnsOnceAndDropsTheReward) {
    start();
    win(4);
    run(0.5f);
    int warnings = 0;
    for (const std::string& w : engine->log().texts(engine::LogLevel::Warning))
        warnings += w.find("no card in the collection or the deck to upgrade") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(count<RewardComponentEvent>(), 0);
    EXPECT_FALSE(saved("Deck.Save"));
    EXPECT_FALSE(saved("Collection.Save"));
    EXPECT_EQ(RewardResultText(rewardCard()), "No card to upgrade this time");
}

// Tapping the face-down card turns it over (the effect away in 0.5 s, then the card to the
// player in 0.5 s) and says what it was; a second tap does nothing; 1.5 s later the biome panel
// is back on the screen (the battle had slid it away) and 1.5 s after that the next level's
// scene is loaded.
TEST_F(RewardTest, TheRevealLeadsToTheNextLevel) {
    deck.DeckPlayer[0] = card(1);
    start();
    ui().MainMenu->Play();
    run(1.1f);
    ASSERT_EQ(ui().BiomHolder->position(), ui().deafaultPosBiom);
    state().PreparedSystems = state().FightSystems = false;  // as the win leaves them
    win(3, 3);
    engine::SceneObject& area = ui().Reward->object();
    engine::Transform& cardNode = ui().RewardHolder->child(1);
    engine::Transform& vfx = ui().RewardHolder->child(0);
    auto* next = engine->scene()->find("ButtonNext");
    ASSERT_NE(next, nullptr);

    tap(area);
    EXPECT_TRUE(cardNode.object().activeSelf());
    EXPECT_TRUE(vfx.child(2).object().activeSelf());
    EXPECT_FALSE(next->getComponent<engine::Button>()->enabled());
    EXPECT_FALSE(next->activeSelf()) << "the Open button goes once the card turns";
    EXPECT_FALSE(area.getComponent<engine::Image>()->raycastTarget);
    EXPECT_FALSE(cardNode.object().getComponent<engine::Image>()->raycastTarget);
    tap(area);  // nothing under the finger takes it any more

    run(1.0f);
    EXPECT_NEAR(std::abs(glm::dot(vfx.localRotation(), engine::QuatFromEuler({0, -90, 0}))), 1,
                1e-4f);
    EXPECT_NEAR(std::abs(glm::dot(cardNode.localRotation(), engine::Quat(1, 0, 0, 0))), 1, 1e-4f);
    auto* result = engine->scene()->findByPath("Interface/RewardPanel/Hint/Label");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getComponent<engine::Text>()->text, "New monster: Sparky");

    run(1.35f);
    EXPECT_TRUE(ui().RewardPanelHolder->object().activeSelf());
    run(0.2f);
    EXPECT_FALSE(ui().RewardPanelHolder->object().activeSelf());
    EXPECT_TRUE(ui().BiomHolder->object().activeSelf());
    run(0.6f);
    EXPECT_EQ(ui().BiomHolder->position(), ui().TargetBiom->position());
    EXPECT_EQ(engine->scene()->buildIndex(), 1);

    run(0.7f);
    EXPECT_EQ(engine->scene()->buildIndex(), 1);
    run(0.3f);
    EXPECT_EQ(engine->scene()->buildIndex(), 2);
    EXPECT_FALSE(logged("Level_02: interface"));  // the next level sets itself up
}

// A tap on the card before the reward is decided (the win's frame, or the frame a set-aside
// card makes the decision run again) turns nothing over; once decided, the card shows it.
TEST_F(RewardTest, ATapBeforeTheRewardIsDecidedTurnsNothing) {
    UnitData vuvov = card(1);
    vuvov.LevelCard = 2;
    collection.CollectionUnits.push_back(vuvov);
    start();
    win(4);  // set aside at 3: decided again next frame
    ASSERT_EQ(count<RewardComponentEvent>(), 1);
    ui().Reward->OpenNewCard();
    ui().RewardPanel->OpenNewCard();
    EXPECT_FALSE(rewardCard().object().activeSelf());
    EXPECT_TRUE(ui().Reward->object().getComponent<engine::Image>()->raycastTarget);

    frame();
    ASSERT_EQ(count<RewardComponentEvent>(), 0);
    ui().Reward->OpenNewCard();
    EXPECT_TRUE(rewardCard().object().activeSelf());
    EXPECT_EQ(RewardResultText(rewardCard()), "Upgrade: Vuvov card to level 4, +1 health");
}

// The reward panel's own handler: its child 3 goes, no biome panel, the scene 1.5 s later.
TEST_F(RewardTest, ThePanelsHandlerGoesStraightToTheNextLevel) {
    deck.DeckPlayer[0] = card(1);
    start();
    run(1.1f);  // the menu's slides
    win(4);
    const engine::Vec3 biom = ui().BiomHolder->position();
    ui().RewardPanel->OpenNewCard();
    EXPECT_FALSE(ui().Reward->object().getComponent<engine::Image>()->raycastTarget);
    run(1.05f);
    EXPECT_FALSE(ui().RewardPanelHolder->child(3).object().activeSelf());
    run(1.3f);
    EXPECT_TRUE(ui().RewardPanelHolder->object().activeSelf());
    EXPECT_EQ(ui().BiomHolder->position(), biom);
    EXPECT_EQ(engine->scene()->buildIndex(), 1);
    run(0.3f);
    EXPECT_EQ(engine->scene()->buildIndex(), 2);
}

TEST(RewardResultText, SaysWhatTheCardWas) {
    struct Case {
        Id id;
        int levelCard;
        const char* text;
    } cases[] = {
        {Id::Tinki, 0, "New monster: Tinki"},
        {Id::Vuvov, 1, "Upgrade: Vuvov card to level 1, +1 health"},
        {Id::Slev, 5, "Upgrade: Slev card to level 5, +1 damage"},
        {Id::Default, 0, "No card to upgrade this time"},
    };
    for (const Case& c : cases) {
        CardInfo card;
        card.MonsterID = c.id;
        card.LevelCard = c.levelCard;
        EXPECT_EQ(RewardResultText(card), c.text);
    }
}

}  // namespace
}  // namespace game::test
