// Between battles, played through the pointer on the real executable, in one run: a player past
// the tutorial opens the collection, holds a card and drags it into the deck, closes the view,
// starts the battle with it and wins it, turns the reward card over and lands in the next
// level's hub with the reward in the collection.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "game/core/game_state.h"
#include "game/core/records.h"
#include "game/core/save_files.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::Json;

class HubEndToEnd : public e2e::GameRun {
protected:
    // A player at level 2, the tutorial over: Vuvov and Sparky in deck slots 0 and 2, Tinki in
    // the collection, as the shipped catalogue makes them. Sparky is the card the win at level 2
    // would give, so the reward is the one monster still missing, Slev.
    void writeSaves() {
        writeCards({"Vuvov", "", "Sparky"}, {"Tinki"});
        game::GameSettings s = game::GameSettings::Defaults("e2e");
        s.Level = 2;
        s.SceneNumber = 2;
        s.TutorialStage = 5;
        s.BaseDeck = true;
        s.MaxLevelRewardedCard = 2;
        game::WriteSaveFile(dir / "data" / "Settings.Save", game::SaveText(game::ToJson(s)));
    }
    // Where the open collection view shows its first card and the deck panel's third place (the
    // panel shows the deck's cards left-aligned, so Vuvov and Sparky take the first two), from a
    // run that only opens the view (the battlefield has slots of the same names).
    struct Places {
        Json card, slot2;
    };
    Places openViewPlaces() {
        play(Json::array({{{"wait_seconds", 0.5}},
                          {{"tap", "CollectionButton"}},
                          {{"wait_seconds", 1.2}},
                          {{"dump", path("open.json")}},
                          {{"quit", true}}}),
             "open");
        const Json open = snapshot("open.json");
        const Json* cards = e2e::FindObject(open["scene"], "Cards");
        const Json* deck = e2e::FindObject(open["scene"], "DeckPanel");
        if (!cards || cards->at("children").empty() || !deck) {
            ADD_FAILURE() << "the open collection view shows no card or no deck panel";
            return {Json::array({0, 0}), Json::array({0, 0})};
        }
        auto at = [](const Json& o) { return Json::array({o["position"][0], o["position"][1]}); };
        return {at((*cards)["children"][0]), at((*deck)["children"][2])};
    }
};

TEST_F(HubEndToEnd, ACardDraggedIntoTheDeckFightsAndTheWinsRewardReachesTheNextLevel) {
    writeSaves();
    const Places places = openViewPlaces();
    Json steps = Json::array({{{"wait_seconds", 0.5}},
                              {{"tap", "CollectionButton"}},
                              {{"wait_seconds", 1.2}},
                              // Held past the hold time, then carried to the deck's free place.
                              {{"down", places.card}},
                              {{"wait_seconds", 0.6}},
                              {{"move", places.slot2}},
                              {{"wait_frames", 5}},
                              {{"up", places.slot2}},
                              {{"wait_seconds", 0.5}},
                              {{"dump", path("dropped.json")}},
                              {{"tap", "Back"}},
                              {{"wait_seconds", 1.2}},
                              {{"tap", "PlayButton"}},
                              {{"wait_seconds", 2.0}},
                              {{"dump", path("battle.json")}},
                              {{"wait_seconds", 0.5}}});
    // The fight: all three cards bought as income allows, the first two board slots sent down
    // the lane every 1.5 s, until the enemy tower falls and the reward panel shows.
    const Json send = {{"frames", 10}, {"to", "ForLanding"}};
    Json round = Json::array();
    for (const char* card : {"BuyCard0", "BuyCard1", "BuyCard2"}) {
        round.push_back({{"tap", card}});
        round.push_back({{"wait_frames", 2}});
    }
    for (const char* slot : {"Board/Slot0", "Board/Slot1"}) {
        Json drag = send;
        drag["from"] = slot;
        round.push_back({{"drag", drag}});
        round.push_back({{"wait_frames", 2}});
    }
    round.push_back({{"wait_seconds", 1.5}});
    steps.push_back({{"repeat", 300}, {"until", "RewardPanel"}, {"steps", round}});
    for (const Json& step : Json::array({
             {{"wait_seconds", 1.5}},
             {{"dump", path("won.json")}},
             {{"tap", "RewardPanel/Reward"}},
             {{"wait_seconds", 1.5}},
             {{"dump", path("turned.json")}},
             // 1.5 s to the biome panel, 1.5 s more to the next level's scene.
             {{"wait_seconds", 3.0}},
             {{"wait_until", "PlayButton"}, {"timeout", 5}},
             {{"wait_seconds", 1.0}},
             {{"dump", path("next.json")}},
             {{"tap", "CollectionButton"}},
             {{"wait_seconds", 1.2}},
             {{"dump", path("nextCollection.json")}},
             {{"quit", true}},
         }))
        steps.push_back(step);
    play(steps, "hub");

    // The drop: Tinki takes the deck's first empty slot, the collection is empty, both files
    // hold it.
    const Json dropped = snapshot("dropped.json");
    const Json& deck = dropped["state"]["Deck"]["DeckPlayer"];
    EXPECT_EQ(deck[0]["MonsterID"], 1);
    EXPECT_EQ(deck[1]["MonsterID"], 2);
    EXPECT_EQ(deck[2]["MonsterID"], 3);
    EXPECT_EQ(dropped["state"]["Collection"]["CollectionUnits"], Json::array());
    const Json* deckPanel = e2e::FindObject(dropped["scene"], "DeckPanel");
    ASSERT_NE(deckPanel, nullptr);
    EXPECT_EQ((*deckPanel)["children"][2]["children"].size(), 1u)
        << "the card sits in the place it was dropped on";

    // The battle's card panel holds the three cards, in their deck places.
    const Json battle = snapshot("battle.json");
    EXPECT_TRUE(battle["state"]["PreparedSystems"]);
    EXPECT_FALSE(battle["state"]["HubSystems"]);
    const Json* buyCards = e2e::FindObject(battle["scene"], "BuyCards");
    ASSERT_NE(buyCards, nullptr);
    for (int place : {0, 1, 2}) {
        const Json& card = (*buyCards)["children"][place];
        EXPECT_TRUE(card["active"]) << place;
        EXPECT_EQ(card["children"].size(), 1u) << place;
    }

    // Won: the level advanced once, and the reward decided and saved before the card is turned.
    const Json won = snapshot("won.json");
    EXPECT_FALSE(won["state"]["FightSystems"]);
    EXPECT_EQ(won["state"]["Settings"]["Level"], 3);
    int finished = 0;
    std::ifstream analytics(dir / "data" / "analytics.jsonl");
    for (std::string line; std::getline(analytics, line);) {
        const Json j = Json::parse(line);
        if (j["event"] != "level_finished") continue;
        ++finished;
        EXPECT_EQ(j["levelId"], "Level_2");
        EXPECT_EQ(j["result"], "win");
    }
    EXPECT_EQ(finished, 1);

    // The card turned over; the Open button has gone with it.
    const Json turned = snapshot("turned.json");
    const Json* card = e2e::FindObject(turned["scene"], "RewardCard");
    const Json* next = e2e::FindObject(turned["scene"], "ButtonNext");
    ASSERT_TRUE(card && next);
    EXPECT_TRUE((*card)["active"]);
    EXPECT_FALSE((*next)["active"]);

    // The next level's hub, built afresh from the files: level 3, scene 3, the new Slev at the
    // end of the collection, the deck as the player left it.
    const Json hub = snapshot("next.json");
    EXPECT_EQ(hub["scene"]["name"], "Level_03");
    EXPECT_TRUE(hub["state"]["HubSystems"]);
    EXPECT_EQ(hub["state"]["CurrentLevel"], 3);
    const Json settings = game::ReadSaveJson(dir / "data" / "Settings.Save");
    EXPECT_EQ(settings["Level"], 3);
    EXPECT_EQ(settings["SceneNumber"], 3);
    const Json collection = game::ReadSaveJson(dir / "data" / "Collection.Save");
    ASSERT_EQ(collection["CollectionUnits"].size(), 1u);
    EXPECT_EQ(collection["CollectionUnits"][0]["MonsterID"], 5);  // Slev
    EXPECT_EQ(collection["CollectionUnits"][0]["LevelCard"], 0);
    EXPECT_EQ(hub["state"]["Collection"], collection);
    const Json savedDeck = game::ReadSaveJson(dir / "data" / "Deck.Save");
    for (int slot : {0, 1, 2})
        EXPECT_EQ(savedDeck["DeckPlayer"][slot]["MonsterID"], slot + 1) << slot;

    // Opened, the collection shows the new card.
    const Json open = snapshot("nextCollection.json");
    const Json* cards = e2e::FindObject(open["scene"], "Cards");
    ASSERT_NE(cards, nullptr);
    EXPECT_EQ((*cards)["children"].size(), 1u);

    for (const char* name : {"dropped.json", "won.json", "next.json"})
        for (const Json& entry : snapshot(name)["log"])
            EXPECT_NE(entry["level"], "error") << name << ": " << entry;
}

}  // namespace
