// Battles fought to their end through the real pointer on the shipped first level: monsters sent
// onto the field walk at the enemy and fight the squads they meet; a battle won by sending
// monsters until the enemy tower falls, and a battle lost by sending none. Each is checked by
// its level-finished line in analytics.jsonl, the settings file and the fate of the units.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "game/core/save_files.h"
#include "tests/e2e/scripted_battle.h"

namespace {

using e2e::EntitiesWith;
using e2e::Json;

class BattleToTheEnd : public e2e::ScriptedBattle {
protected:
    std::vector<Json> finished() {
        std::vector<Json> out;
        std::ifstream in(dir / "data" / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            Json j = Json::parse(line);
            if (j["event"] == "level_finished") out.push_back(j);
        }
        return out;
    }
    Json settings() { return game::ReadSaveJson(dir / "data" / "Settings.Save"); }
    // Units on the field that are not dead.
    static int living(const Json& snap) {
        int n = 0;
        for (const Json* e : EntitiesWith(snap, "UnitTag"))
            n += !(*e)["components"].contains("DeadTag") &&
                 !(*e)["components"].contains("OnBoardUnitTag");
        return n;
    }
};

TEST_F(BattleToTheEnd, MonstersFightUntilTheEnemyTowerFalls) {
    // Send Vuvovs down the lane as fast as income pays for them, until the reward shows.
    steps.push_back(e2e::SendVuvovsUntilTheReward());
    steps.push_back({{"wait_frames", 2}});
    dump("won");
    playBattle();

    const Json won = snapshot("won.json");
    // Fights happened: some of both sides fell on the way.
    int deadFriends = 0, deadEnemies = 0;
    for (const Json* e : EntitiesWith(won, "DeadTag")) {
        const Json& c = (*e)["components"];
        if (!c.contains("UnitTag")) continue;
        (c["FractionComponent"]["isFriendly"] ? deadFriends : deadEnemies)++;
    }
    EXPECT_GT(deadFriends, 0);
    EXPECT_GT(deadEnemies, 0) << "the monsters never fought a squad";
    EXPECT_EQ(living(won), 0) << "the units left on the field die with the victory";
    EXPECT_FALSE(won["state"]["FightSystems"]);
    const auto lines = finished();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["levelId"], "Level_1");
    EXPECT_EQ(lines[0]["result"], "win");
    EXPECT_EQ(lines[0]["reason"], "Level_01");
    EXPECT_EQ(settings()["Level"], 2);
    EXPECT_EQ(settings()["SceneNumber"], 2);
}

TEST_F(BattleToTheEnd, ATowerLeftUndefendedFalls) {
    steps.push_back({{"wait_until", "LoseBody"}, {"timeout", 900}});
    steps.push_back({{"wait_frames", 2}});
    dump("lost");
    playBattle();

    const Json lost = snapshot("lost.json");
    EXPECT_EQ(living(lost), 0) << "the squads on the field die with the defeat";
    EXPECT_FALSE(lost["state"]["FightSystems"]);
    const auto lines = finished();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["levelId"], "Level_1");
    EXPECT_EQ(lines[0]["result"], "lose");
    EXPECT_EQ(settings()["Level"], 1) << "a defeat saves nothing";
    EXPECT_EQ(settings()["SceneNumber"], 1);
}

}  // namespace
