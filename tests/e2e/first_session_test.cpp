// A new player's first session, played through the real pointer on the real executable in its
// window, from an empty data folder: the first battle's hints (buy two monsters, merge them,
// send one onto the lane after a drop too far), the fight won by sending monsters down the lane,
// the tutorial's reward card turned over, the biome panel, then the next level's hub (open the
// collection, drag the new card into the deck) until the tutorial is over and saved. A second
// run starts a data folder at the hub's hints from the command line and drops the new card back
// on the collection on the way. Each stage is photographed; with MERGEFRONT_SCREENSHOTS set to a
// folder the pictures are copied there (docs/screenshots keeps them for the README).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/core/save_files.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::FindEntity;
using e2e::FindObject;
using e2e::Json;

class FirstSession : public e2e::GameRun {
protected:
    void SetUp() override {
        GameRun::SetUp();
        windowed = true;
    }
    // A snapshot and a picture of the same frame.
    void shot(Json& steps, const std::string& name) {
        steps.push_back({{"dump", path(name + ".json")}});
        steps.push_back({{"screenshot", path(name + ".png")}});
    }
    void TearDown() override {
        if (const char* keep = std::getenv("MERGEFRONT_SCREENSHOTS"))
            for (const std::string& name : pictures) {
                std::error_code ec;
                e2e::fs::copy_file(dir / (name + ".png"),
                                   e2e::fs::path(keep) / ("first-session-" + name + ".png"),
                                   e2e::fs::copy_options::overwrite_existing, ec);
                EXPECT_FALSE(ec) << "copying " << name << ".png to " << keep << ": "
                                 << ec.message();
            }
        GameRun::TearDown();
    }
    // A picture for the README (see TearDown), with its snapshot.
    void picture(Json& steps, const std::string& name) {
        shot(steps, name);
        pictures.push_back(name);
    }
    std::vector<std::string> pictures;
    Json saved(const char* file) { return game::ReadSaveJson(dir / "data" / file); }
    static Json Position(const Json& snap, const std::string& name) {
        const Json* o = FindObject(snap["scene"], name);
        return o ? (*o)["position"] : Json();
    }
    // A finger drag of `frames` frames from `a` to `b`, left down at `b` (no release).
    static void Press(Json& steps, const Json& a, const Json& b, int frames) {
        steps.push_back({{"down", a}});
        for (int i = 1; i <= frames; ++i) {
            const float t = float(i) / float(frames);
            steps.push_back({{"move",
                              {a[0].get<float>() + (b[0].get<float>() - a[0].get<float>()) * t,
                               a[1].get<float>() + (b[1].get<float>() - a[1].get<float>()) * t}}});
        }
    }
    // In the open collection view at 540x960: the new card (the collection's first), an empty
    // place of the collection and the deck's empty second slot. A card is held 0.4 s before it
    // lifts.
    inline static const Json kNewCard = {116, 775}, kCollection = {400, 790},
                             kDeckSlot1 = {270, 482};
    static int OnBoard(const Json& snap) {
        int n = 0;
        for (const Json& e : snap["world"]["entities"])
            n += e["components"].contains("OnBoardUnitTag");
        return n;
    }
};

// Boot on an empty data folder and play as a new player would, to the new card in the deck.
// The fight is held while the battle's hints show: no income on either side while the player
// buys. Once the monster is on the lane, Vuvovs are bought and sent after it until the enemy
// tower falls.
TEST_F(FirstSession, AWholeFirstSessionFromAnEmptyDataFolder) {
    Json steps = Json::array({{{"wait_seconds", 4}}});  // the cards slide in, the camera lands
    picture(steps, "1-buy");
    steps.push_back({{"tap", "BuyCard0"}});
    steps.push_back({{"wait_seconds", 1.5}});
    shot(steps, "another");
    steps.push_back({{"tap", "BuyCard0"}});
    steps.push_back({{"wait_seconds", 2}});
    picture(steps, "2-merge");
    // One onto the other; the level-2 Vuvov stays on slot 1.
    steps.push_back({{"drag", {{"from", "Board/Slot0"}, {"to", "Board/Slot1"}, {"frames", 20}}}});
    steps.push_back({{"wait_seconds", 2}});
    picture(steps, "3-drag");
    // Let go over the tray between the wells: too far, it goes back.
    steps.push_back({{"drag", {{"from", "Board/Slot1"}, {"to", {450, 200}}, {"frames", 20}}}});
    steps.push_back({{"wait_seconds", 1}});
    steps.push_back({{"dump", path("so-far.json")}});
    // Let go on the lane's landing mark: it comes alive and the fight starts.
    steps.push_back({{"drag", {{"from", "Board/Slot1"}, {"to", "ForLanding"}, {"frames", 20}}}});
    steps.push_back({{"wait_seconds", 1.5}});
    steps.push_back({{"dump", path("fight.json")}});
    // A Vuvov after it whenever income pays for one, until the victory panel shows.
    steps.push_back(e2e::SendVuvovsUntilTheReward());
    steps.push_back({{"wait_seconds", 1.5}});  // the panel fades in
    picture(steps, "4-win");
    steps.push_back({{"tap", "Reward"}});
    steps.push_back({{"wait_seconds", 1.2}});  // the card turns over
    picture(steps, "5-reward");
    steps.push_back({{"wait_until", "BiomBody"}, {"timeout", 5}});
    steps.push_back({{"wait_seconds", 0.8}});  // it slides in; the next level loads 1.5 s on
    picture(steps, "6-biome");
    // The next level's scene, in the hub.
    steps.push_back({{"wait_until", "CollectionButton"}, {"timeout", 10}});
    steps.push_back({{"wait_seconds", 1.5}});
    picture(steps, "7-collection");
    steps.push_back({{"tap", "PlayButton"}});
    steps.push_back({{"wait_frames", 3}});
    steps.push_back({{"dump", path("play.json")}});
    steps.push_back({{"tap", "CollectionButton"}});
    steps.push_back({{"wait_seconds", 2}});  // the collection slides in
    picture(steps, "8-new-card");
    Press(steps, kNewCard, kDeckSlot1, 40);
    picture(steps, "9-deck");
    steps.push_back({{"up", kDeckSlot1}});
    steps.push_back({{"wait_seconds", 1}});
    steps.push_back({{"dump", path("done.json")}});
    steps.push_back({{"quit", true}});
    play(steps, "session", "--draw-only-shots");
    ASSERT_FALSE(HasFatalFailure());

    const Json buy = snapshot("1-buy.json");
    EXPECT_EQ(buy["tutorial"]["CurrentStage"], 0);
    EXPECT_EQ(buy["tutorial"]["Message"], "Buy Monster!");
    EXPECT_TRUE(buy["tutorial"]["StageIsEnable"]);
    EXPECT_TRUE((*FindEntity(buy, buy["state"]["CameraEntity"]))["CameraComponent"]["isOnBoard"]);
    EXPECT_FALSE(buy["state"]["FightSystems"]);

    const Json another = snapshot("another.json");
    EXPECT_EQ(another["tutorial"]["CurrentStage"], 0);
    EXPECT_EQ(another["tutorial"]["Message"], "And another one");
    EXPECT_EQ(OnBoard(another), 1);

    // The second purchase hands over to the merge hint in the same frame; nothing was earned
    // on the way, so the two cards cost exactly the starting gold.
    const Json merge = snapshot("2-merge.json");
    EXPECT_EQ(merge["tutorial"]["CurrentStage"], 1);
    EXPECT_EQ(merge["tutorial"]["Message"], "Merge Monsters!");
    EXPECT_FALSE(merge["state"]["FightSystems"]);
    EXPECT_EQ(OnBoard(merge), 2);
    EXPECT_EQ(merge["state"]["PlayerGold"].get<int>(), buy["state"]["PlayerGold"].get<int>() - 20);
    EXPECT_EQ(merge["state"]["EnemyGold"], buy["state"]["EnemyGold"]);

    const Json drag = snapshot("3-drag.json");
    EXPECT_EQ(drag["tutorial"]["CurrentStage"], 2);
    EXPECT_EQ(drag["tutorial"]["Message"], "Drag and drop\nmonster\non the floor!");
    EXPECT_FALSE(drag["state"]["FightSystems"]);
    EXPECT_EQ(OnBoard(drag), 1);
    const Json soFar = snapshot("so-far.json");
    EXPECT_EQ(soFar["tutorial"]["CurrentStage"], 2);
    EXPECT_EQ(soFar["tutorial"]["Message"], "You try\nso far!");
    EXPECT_EQ(OnBoard(soFar), 1);
    EXPECT_FALSE(soFar["state"]["FightSystems"]);

    const Json fight = snapshot("fight.json");
    EXPECT_EQ(fight["tutorial"]["CurrentStage"], 3);
    EXPECT_TRUE(fight["tutorial"]["Message"].is_null());
    EXPECT_FALSE(fight["tutorial"]["StageIsEnable"]);
    EXPECT_TRUE(fight["state"]["FightSystems"]);
    EXPECT_EQ(OnBoard(fight), 0);
    // The fight is on: income pays the player again.
    EXPECT_GT(fight["state"]["PlayerGold"].get<int>(), merge["state"]["PlayerGold"].get<int>());

    // Won with the starting card alone: the battle is over and the next level saved with the
    // stage the battle's hints reached.
    const Json win = snapshot("4-win.json");
    EXPECT_FALSE(win["state"]["FightSystems"]);
    EXPECT_EQ(win["state"]["Settings"]["Level"], 2);
    EXPECT_EQ(win["state"]["Settings"]["TutorialStage"], 3);
    const Json* card = FindObject(win["scene"], "Reward");
    ASSERT_TRUE(card);
    EXPECT_TRUE((*card)["active"]);
    // The tutorial's reward: the Tinki, a new card in the collection.
    const Json reward = snapshot("5-reward.json");
    ASSERT_EQ(reward["state"]["Collection"]["CollectionUnits"].size(), 1u);
    EXPECT_EQ(reward["state"]["Collection"]["CollectionUnits"][0]["MonsterID"], 2);
    EXPECT_EQ(snapshot("6-biome.json")["scene"]["name"], "Level_01");

    // The next level's hub, loaded from the files the victory wrote: stage 3 came back from the
    // settings file, and Play waits for the collection.
    const Json hub = snapshot("7-collection.json");
    EXPECT_EQ(hub["scene"]["name"], "Level_02");
    EXPECT_TRUE(hub["state"]["HubSystems"]);
    EXPECT_EQ(hub["tutorial"]["CurrentStage"], 3);
    EXPECT_EQ(hub["tutorial"]["Message"], "Open your\ncollection!");
    const Json play = snapshot("play.json");
    EXPECT_TRUE(play["state"]["HubSystems"]);
    EXPECT_FALSE(play["state"]["PreparedSystems"]);
    EXPECT_EQ(play["tutorial"]["CurrentStage"], 3);

    const Json take = snapshot("8-new-card.json");
    EXPECT_EQ(take["tutorial"]["CurrentStage"], 4);
    EXPECT_EQ(take["tutorial"]["Message"], "Take your\nnew card!");
    EXPECT_EQ(snapshot("9-deck.json")["tutorial"]["Message"], "Drag and drop\nin your deck!");

    // Dropped in the deck: the tutorial is over and saved, the card in the slot.
    const Json done = snapshot("done.json");
    EXPECT_EQ(done["tutorial"]["CurrentStage"], 5);
    EXPECT_TRUE(done["tutorial"]["Message"].is_null());
    EXPECT_EQ(saved("Settings.Save")["TutorialStage"], 5);
    EXPECT_EQ(saved("Settings.Save")["Level"], 2);
    EXPECT_EQ(saved("Deck.Save")["DeckPlayer"][1]["MonsterID"], 2);  // the Tinki
    for (const char* name : {"1-buy.json", "fight.json", "done.json"})
        for (const Json& entry : snapshot(name)["log"])
            EXPECT_NE(entry["level"], "error") << name << ": " << entry;
}

// The hub after the first win (level 2, the tutorial's reward card in the collection): Play
// does nothing until the collection is open; the new card is taken, dropped back on the
// collection, taken again and dropped into the deck, and the tutorial is over and saved.
TEST_F(FirstSession, HubHintsUntilTheNewCardIsInTheDeck) {
    Json steps = Json::array({{{"wait_seconds", 1.5}}});
    shot(steps, "collection");
    steps.push_back({{"tap", "PlayButton"}});
    steps.push_back({{"wait_frames", 3}});
    steps.push_back({{"dump", path("play.json")}});
    steps.push_back({{"tap", "CollectionButton"}});
    steps.push_back({{"wait_seconds", 2}});  // the collection slides in
    shot(steps, "take");
    Press(steps, kNewCard, kCollection, 40);
    shot(steps, "dragging");
    steps.push_back({{"up", kCollection}});
    steps.push_back({{"wait_seconds", 1}});
    steps.push_back({{"dump", path("back.json")}});
    Press(steps, kNewCard, kDeckSlot1, 40);
    steps.push_back({{"dump", path("into-deck.json")}});
    steps.push_back({{"up", kDeckSlot1}});
    steps.push_back({{"wait_seconds", 1}});
    steps.push_back({{"dump", path("done.json")}});
    steps.push_back({{"quit", true}});
    play(steps, "hub", "--draw-only-shots --level 2 --tutorial-stage 3");

    const Json first = snapshot("collection.json");
    EXPECT_EQ(first["tutorial"]["CurrentStage"], 3);
    EXPECT_EQ(first["tutorial"]["Message"], "Open your\ncollection!");
    EXPECT_TRUE(first["state"]["HubSystems"]);
    // The hand points up at the button from just below it, off its label.
    const Json hand = Position(first, "Hand"), button = Position(first, "CollectionButton");
    EXPECT_FLOAT_EQ(hand[0].get<float>(), button[0].get<float>());
    EXPECT_GT(button[1].get<float>() - hand[1].get<float>(), 30.0f);
    EXPECT_LT(button[1].get<float>() - hand[1].get<float>(), 60.0f);
    const Json play = snapshot("play.json");
    EXPECT_TRUE(play["state"]["HubSystems"]);
    EXPECT_FALSE(play["state"]["PreparedSystems"]);
    EXPECT_EQ(play["tutorial"]["CurrentStage"], 3);

    const Json take = snapshot("take.json");
    EXPECT_EQ(take["tutorial"]["CurrentStage"], 4);
    EXPECT_EQ(take["tutorial"]["Message"], "Take your\nnew card!");
    EXPECT_TRUE(take["state"]["inCollection"]);
    // The hand is beside the new card, the collection's first, in the collection's free room
    // to its right (below it lies the deck).
    const Json* cards = FindObject(take["scene"], "Cards");
    ASSERT_TRUE(cards && !(*cards)["children"].empty());
    const Json newCard = (*cards)["children"][0]["position"];
    const Json beside = Position(take, "Hand");
    EXPECT_GT(beside[0].get<float>() - newCard[0].get<float>(), 70.0f);
    EXPECT_LT(beside[0].get<float>() - newCard[0].get<float>(), 140.0f);
    EXPECT_LT(std::abs(beside[1].get<float>() - newCard[1].get<float>()), 60.0f);

    // Taken, dropped back on the collection, taken again: the hint follows.
    EXPECT_EQ(snapshot("dragging.json")["tutorial"]["Message"], "Drag and drop\nin your deck!");
    const Json back = snapshot("back.json");
    EXPECT_EQ(back["tutorial"]["CurrentStage"], 4);
    EXPECT_EQ(back["tutorial"]["Message"], "Take your\nnew card!");
    EXPECT_EQ(snapshot("into-deck.json")["tutorial"]["Message"], "Drag and drop\nin your deck!");

    // Dropped in the deck: the tutorial is over and saved, the hint gone, the card in the slot.
    const Json done = snapshot("done.json");
    EXPECT_EQ(done["tutorial"]["CurrentStage"], 5);
    EXPECT_TRUE(done["tutorial"]["Message"].is_null());
    EXPECT_EQ(saved("Settings.Save")["TutorialStage"], 5);
    EXPECT_EQ(saved("Deck.Save")["DeckPlayer"][1]["MonsterID"], 2);  // the Tinki
}

}  // namespace
