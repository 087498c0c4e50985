// A new player's first session, played through the real pointer on the real executable in its
// window: the first battle's hints from an empty data folder (buy two monsters, merge them),
// then the hub after the first win (open the collection, take the new card). Each hint is
// photographed;
// docs/screenshots keeps these pictures for the README.
#include <gtest/gtest.h>

#include <string>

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
    Json saved(const char* file) { return game::ReadSaveJson(dir / "data" / file); }
    static Json Position(const Json& snap, const std::string& name) {
        const Json* o = FindObject(snap["scene"], name);
        return o ? (*o)["position"] : Json();
    }
    static int OnBoard(const Json& snap) {
        int n = 0;
        for (const Json& e : snap["world"]["entities"])
            n += e["components"].contains("OnBoardUnitTag");
        return n;
    }
};

// Boot on an empty data folder: the first battle opens with its hints. The fight is held while
// they show: no income on either side while the player buys.
TEST_F(FirstSession, FirstBattleHintsFromAnEmptyDataFolder) {
    Json steps = Json::array({{{"wait_seconds", 4}}});  // the cards slide in, the camera lands
    shot(steps, "buy");
    steps.push_back({{"tap", "BuyCard0"}});
    steps.push_back({{"wait_seconds", 1.5}});
    shot(steps, "another");
    steps.push_back({{"tap", "BuyCard0"}});
    steps.push_back({{"wait_seconds", 2}});
    shot(steps, "merge");
    steps.push_back({{"quit", true}});
    play(steps, "battle");

    const Json buy = snapshot("buy.json");
    EXPECT_EQ(buy["tutorial"]["CurrentStage"], 0);
    EXPECT_EQ(buy["tutorial"]["Message"], "Buy Monster!");
    EXPECT_TRUE(buy["tutorial"]["StageIsEnable"]);
    EXPECT_TRUE((*FindEntity(buy, buy["state"]["CameraEntity"]))["CameraComponent"]["isOnBoard"]);
    EXPECT_FALSE(buy["state"]["FightSystems"]);
    // The hand points at the card to buy.
    EXPECT_EQ(Position(buy, "Hand"), Position(buy, "BuyCard0"));

    const Json another = snapshot("another.json");
    EXPECT_EQ(another["tutorial"]["CurrentStage"], 0);
    EXPECT_EQ(another["tutorial"]["Message"], "And another one");
    EXPECT_EQ(OnBoard(another), 1);

    // The second purchase hands over to the merge hint in the same frame; nothing was earned
    // on the way, so the two cards cost exactly the starting gold.
    const Json merge = snapshot("merge.json");
    EXPECT_EQ(merge["tutorial"]["CurrentStage"], 1);
    EXPECT_EQ(merge["tutorial"]["Message"], "Merge Monsters!");
    EXPECT_FALSE(merge["state"]["FightSystems"]);
    EXPECT_EQ(OnBoard(merge), 2);
    EXPECT_EQ(merge["state"]["PlayerGold"].get<int>(), buy["state"]["PlayerGold"].get<int>() - 20);
    EXPECT_EQ(merge["state"]["EnemyGold"], buy["state"]["EnemyGold"]);
    // The early stages reach the settings file with the victory, not before.
    EXPECT_EQ(saved("Settings.Save")["TutorialStage"], 0);
}

// The hub after the first win (level 2, the tutorial's reward card in the collection): Play
// does nothing until the collection is open; the collection then asks for its new card.
TEST_F(FirstSession, HubHintsFromCollectionToNewCard) {
    Json steps = Json::array({{{"wait_seconds", 1.5}}});
    shot(steps, "collection");
    steps.push_back({{"tap", "PlayButton"}});
    steps.push_back({{"wait_frames", 3}});
    steps.push_back({{"dump", path("play.json")}});
    steps.push_back({{"tap", "CollectionButton"}});
    steps.push_back({{"wait_seconds", 2}});  // the collection slides in
    shot(steps, "take");
    steps.push_back({{"quit", true}});
    play(steps, "hub", "--level 2 --tutorial-stage 3");

    const Json first = snapshot("collection.json");
    EXPECT_EQ(first["tutorial"]["CurrentStage"], 3);
    EXPECT_EQ(first["tutorial"]["Message"], "Open your\ncollection!");
    EXPECT_TRUE(first["state"]["HubSystems"]);
    EXPECT_EQ(Position(first, "Hand"), Position(first, "CollectionButton"));
    const Json play = snapshot("play.json");
    EXPECT_TRUE(play["state"]["HubSystems"]);
    EXPECT_FALSE(play["state"]["PreparedSystems"]);
    EXPECT_EQ(play["tutorial"]["CurrentStage"], 3);

    const Json take = snapshot("take.json");
    EXPECT_EQ(take["tutorial"]["CurrentStage"], 4);
    EXPECT_EQ(take["tutorial"]["Message"], "Take your\nnew card!");
    EXPECT_TRUE(take["state"]["inCollection"]);
    // The hand is on the new card, the collection's first.
    const Json* cards = FindObject(take["scene"], "Cards");
    ASSERT_TRUE(cards && !(*cards)["children"].empty());
    EXPECT_EQ(Position(take, "Hand"), (*cards)["children"][0]["position"]);
    // Settled at stage 3 by the victory; the tutorial saves again only when it is over.
    EXPECT_EQ(saved("Settings.Save")["TutorialStage"], 3);
}

}  // namespace
