// Between battles, played through the pointer on the real executable: a player past the
// tutorial opens the collection, holds a card and drags it into the deck, closes the view and
// starts the battle with it.
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/animator.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui.h"
#include "game/core/game_state.h"
#include "game/core/records.h"
#include "game/core/save_files.h"
#include "game/game.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::Json;

class HubEndToEnd : public e2e::GameRun {
protected:
    // A player at level 5, the tutorial over: Vuvov in deck slot 0, Tinki in the collection,
    // both as the shipped catalogue makes them.
    void writeSaves() {
        engine::EngineConfig cfg;
        cfg.contentDir = MERGEFRONT_CONTENT_DIR;
        cfg.dataDir = dir / "data";
        cfg.consoleLog = false;
        engine::Engine engine(cfg);
        game::RegisterGame(engine);
        // The services the executable installs: the catalogue's records name their asset kinds.
        engine::InstallPhysics(engine);
        engine::InstallAnimation(engine);
        engine::InstallNavigation(engine);
        engine::InstallUi(engine);
        auto* catalogue = engine.assets().get<game::GetMonster>("MonsterCatalogue");
        ASSERT_NE(catalogue, nullptr);
        game::Deck deck;
        deck.DeckPlayer[0] = game::CardFromMonster(*catalogue->monster.at(1));  // Vuvov
        game::Collection collection;
        collection.CollectionUnits.push_back(game::CardFromMonster(*catalogue->monster.at(2)));
        game::GameSettings s = game::GameSettings::Defaults("e2e");
        s.Level = 5;
        s.SceneNumber = 1;
        s.TutorialStage = 5;
        s.BaseDeck = true;
        s.MaxLevelRewardedCard = 3;
        game::WriteSaveFile(dir / "data" / "Settings.Save", game::SaveText(game::ToJson(s)));
        game::WriteSaveFile(dir / "data" / "Deck.Save", game::SaveText(game::ToJson(deck)));
        game::WriteSaveFile(dir / "data" / "Collection.Save",
                            game::SaveText(game::ToJson(collection)));
    }
    // Where the open collection view shows its first card and the deck's second slot, from a
    // run that only opens the view (the battlefield has slots of the same names).
    struct Places {
        Json card, slot1;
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
        return {at((*cards)["children"][0]), at((*deck)["children"][1])};
    }
};

TEST_F(HubEndToEnd, ACardDraggedIntoTheDeckGoesIntoTheBattle) {
    writeSaves();
    const Places places = openViewPlaces();
    play(Json::array({{{"wait_seconds", 0.5}},
                      {{"tap", "CollectionButton"}},
                      {{"wait_seconds", 1.2}},
                      // Held past the hold time, then carried to the second deck slot.
                      {{"down", places.card}},
                      {{"wait_seconds", 0.6}},
                      {{"move", places.slot1}},
                      {{"wait_frames", 5}},
                      {{"up", places.slot1}},
                      {{"wait_seconds", 0.5}},
                      {{"dump", path("dropped.json")}},
                      {{"tap", "Back"}},
                      {{"wait_seconds", 1.2}},
                      {{"tap", "PlayButton"}},
                      {{"wait_seconds", 2.0}},
                      {{"dump", path("battle.json")}},
                      {{"quit", true}}}),
         "hub");

    const Json dropped = snapshot("dropped.json");
    const Json& deck = dropped["state"]["Deck"]["DeckPlayer"];
    EXPECT_EQ(deck[0]["MonsterID"], 1);
    EXPECT_EQ(deck[1]["MonsterID"], 2);
    EXPECT_EQ(dropped["state"]["Collection"]["CollectionUnits"], Json::array());
    const Json* deckPanel = e2e::FindObject(dropped["scene"], "DeckPanel");
    ASSERT_NE(deckPanel, nullptr);
    EXPECT_EQ((*deckPanel)["children"][1]["children"].size(), 1u)
        << "the card sits in the slot it was dropped on";
    // The release wrote both files.
    const Json savedDeck = game::ReadSaveJson(dir / "data" / "Deck.Save");
    EXPECT_EQ(savedDeck["DeckPlayer"][1]["MonsterID"], 2);
    EXPECT_EQ(game::ReadSaveJson(dir / "data" / "Collection.Save")["CollectionUnits"],
              Json::array());

    // The battle's card panel holds both cards, in their deck places.
    const Json battle = snapshot("battle.json");
    EXPECT_TRUE(battle["state"]["PreparedSystems"]);
    EXPECT_FALSE(battle["state"]["HubSystems"]);
    const Json* buyCards = e2e::FindObject(battle["scene"], "BuyCards");
    ASSERT_NE(buyCards, nullptr);
    for (int place : {0, 1}) {
        const Json& card = (*buyCards)["children"][place];
        EXPECT_TRUE(card["active"]) << place;
        EXPECT_EQ(card["children"].size(), 1u) << place;
    }
    for (const Json& entry : battle["log"]) EXPECT_NE(entry["level"], "error") << entry;
}

}  // namespace
