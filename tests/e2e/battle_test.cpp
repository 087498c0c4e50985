// The first battle of a player past the tutorial, played by the real executable on the real
// content from the hub's play button: the battle's layout after set-up, the camera flight that
// switches the fight on, gold every second, and two taps on the first buy card that put two
// monsters on the first two board slots. (The tutorial's own first battle holds the fight back
// while its hints show; its end-to-end test is the first session's.)
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/game_run.h"

namespace {

using e2e::Json;

using BattleEndToEnd = e2e::GameRun;
using e2e::FindEntity;

TEST_F(BattleEndToEnd, FirstBattleFromTheHub) {
    play(Json::array({
             {{"wait_frames", 3}},
             {{"tap", "PlayButton"}},
             {{"wait_frames", 3}},
             {{"dump", path("layout.json")}},
             {{"wait_seconds", 4}},
             {{"dump", path("fight.json")}},
             {{"wait_seconds", 1}},
             {{"dump", path("second.json")}},
             {{"tap", "BuyCard0"}},
             {{"wait_frames", 2}},
             {{"tap", "BuyCard0"}},
             {{"wait_frames", 2}},
             {{"dump", path("bought.json")}},
             {{"quit", true}},
         }),
         "script", "--tutorial-stage 5");

    // Set-up: one player base, the first enemy base active, the camera and the board.
    const Json layout = snapshot("layout.json");
    const Json& state = layout["state"];
    const int player = state["_playerBaseEntity"];
    ASSERT_GE(player, 0);
    ASSERT_FALSE(state["_enemyBaseEntity"].empty());
    const int firstEnemy = state["_enemyBaseEntity"][0];
    EXPECT_EQ(state["_currentActiveEnemyBaseInArray"], 0);
    const Json* base = FindEntity(layout, player);
    ASSERT_TRUE(base);
    EXPECT_TRUE(base->contains("BaseTag"));
    EXPECT_TRUE((*base)["FractionComponent"]["isFriendly"]);
    EXPECT_FALSE((*base)["ViewComponent"]["Model"].is_null());
    const Json* enemy = FindEntity(layout, firstEnemy);
    ASSERT_TRUE(enemy);
    EXPECT_FALSE(enemy->contains("DisabledBaseTag"));
    EXPECT_FALSE((*enemy)["FractionComponent"]["isFriendly"]);
    for (size_t i = 1; i < state["_enemyBaseEntity"].size(); ++i)
        EXPECT_TRUE(FindEntity(layout, state["_enemyBaseEntity"][i])->contains("DisabledBaseTag"));
    const Json* camera = FindEntity(layout, state["CameraEntity"]);
    ASSERT_TRUE(camera);
    EXPECT_FALSE((*camera)["CameraComponent"]["isOnBoard"]);
    ASSERT_TRUE(FindEntity(layout, state["BoardEntity"]));
    EXPECT_TRUE(layout["state"]["PreparedSystems"]);

    // The flight is over and the fight is on.
    const Json fight = snapshot("fight.json");
    EXPECT_TRUE(
        (*FindEntity(fight, fight["state"]["CameraEntity"]))["CameraComponent"]["isOnBoard"]);
    EXPECT_TRUE(fight["state"]["FightSystems"]);
    EXPECT_FALSE(fight["tutorial"]["StageIsEnable"]);

    // A second of fight pays the player 2 plus the base's modifier.
    const int modifier = (*FindEntity(fight, player))["GoldAddingComponent"]["Modifier"];
    const Json second = snapshot("second.json");
    EXPECT_EQ(second["state"]["PlayerGold"].get<int>() - fight["state"]["PlayerGold"].get<int>(),
              2 + modifier);

    // Two taps on the first card: two monsters on the first two slots, their price paid.
    const Json bought = snapshot("bought.json");
    const int cost = bought["state"]["Deck"]["DeckPlayer"][0]["Cost"];
    const int paid =
        second["state"]["PlayerGold"].get<int>() - bought["state"]["PlayerGold"].get<int>();
    EXPECT_TRUE(paid == 2 * cost || paid == 2 * cost - (2 + modifier))
        << paid;  // one payday between

    std::vector<const Json*> monsters;
    for (const Json& e : bought["world"]["entities"])
        if (e["components"].contains("OnBoardUnitTag")) monsters.push_back(&e["components"]);
    ASSERT_EQ(monsters.size(), 2u);
    for (const Json* m : monsters) {
        for (const char* c :
             {"ViewComponent", "Animable", "PhysicsComponent", "UnitTag", "Movable", "Targetable",
              "HealthComponent", "ElementalComponent", "LevelComponent", "DamageComponent",
              "FractionComponent", "DroppingGoldComponent"})
            EXPECT_TRUE(m->contains(c)) << c;
        EXPECT_TRUE((*m)["FractionComponent"]["isFriendly"]);
        EXPECT_EQ((*m)["LevelComponent"]["Value"], 1);
        EXPECT_EQ((*m)["DroppingGoldComponent"]["GoldValue"], cost);
        EXPECT_EQ((*m)["HealthComponent"]["MaxValue"],
                  bought["state"]["Deck"]["DeckPlayer"][0]["Health"]);
        EXPECT_FALSE((*m)["ViewComponent"]["HealthBarMB"].is_null());
    }
    // On the board object, the first two slots hold a monster each; the others are empty.
    const std::string boardName =
        (*FindEntity(bought, bought["state"]["BoardEntity"]))["ViewComponent"]["GameObject"];
    const Json* board = e2e::FindObject(bought["scene"]["objects"], boardName);
    ASSERT_TRUE(board);
    const Json& slots = (*board)["children"];
    ASSERT_GE(slots.size(), 2u);
    for (size_t i = 0; i < slots.size(); ++i) {
        SCOPED_TRACE(slots[i]["name"].get<std::string>());
        ASSERT_EQ(slots[i]["children"].size(), i < 2 ? 1u : 0u);
        if (i < 2) {
            const Json& unit = slots[i]["children"][0];
            EXPECT_EQ(unit["tag"], "Friendly");
            EXPECT_EQ(unit["layer"], "OnBoardUnit");
        }
    }
}

}  // namespace
