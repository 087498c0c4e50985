// Into battle, through the real pointer: from the hub, Play; two Vuvovs bought onto the board,
// one dragged onto the other (one level-2 Vuvov remains), the survivor dragged onto the field,
// where it comes alive, while the enemy base sends its squads down the lane.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/scripted_battle.h"

namespace {

using e2e::EntitiesWith;
using e2e::Json;

class IntoBattle : public e2e::ScriptedBattle {
protected:
    // The scene's root objects of monsters on one side (tag "Friendly" or "Enemy").
    static std::vector<const Json*> Monsters(const Json& snap, const std::string& tag) {
        std::vector<const Json*> out;
        for (const Json& o : snap["scene"]["objects"])
            if (o["name"] == "MainMonster" && o["tag"] == tag && o["active"]) out.push_back(&o);
        return out;
    }
    static bool Disabled(const Json& object, const std::string& type) {
        if (!object.contains("disabled")) return false;
        const Json& d = object["disabled"];
        return std::find(d.begin(), d.end(), type) != d.end();
    }
    static const Json* Child(const Json& object, const std::string& name) {
        for (const Json& c : object["children"])
            if (c["name"] == name) return &c;
        return nullptr;
    }
};

TEST_F(IntoBattle, BuyMergeAndSendAMonsterOntoTheField) {
    buy(0);
    buy(0, 4);  // income pays for the second
    dump("bought");
    drag("Board/Slot0", "Board/Slot1");
    dump("merged");
    drag("Board/Slot1", "ForLanding");
    dump("dropped");
    wait(4);
    dump("field");
    playBattle();

    // Two level-1 Vuvovs wait on the first two slots, agent and body off.
    const Json bought = snapshot("bought.json");
    ASSERT_EQ(EntitiesWith(bought, "OnBoardUnitTag").size(), 2u);
    const Json* slot0 = e2e::FindObject(bought["scene"], "Slot0");
    ASSERT_TRUE(slot0);
    ASSERT_EQ((*slot0)["children"].size(), 1u);
    EXPECT_EQ((*slot0)["children"][0]["layer"], "OnBoardUnit");
    EXPECT_TRUE(Disabled((*slot0)["children"][0], "NavMeshAgent"));

    // The merge: one level-2 Vuvov with doubled health on slot 1, slot 0 empty.
    const Json merged = snapshot("merged.json");
    const auto board = EntitiesWith(merged, "OnBoardUnitTag");
    ASSERT_EQ(board.size(), 1u);
    const Json& survivor = (*board[0])["components"];
    EXPECT_EQ(survivor["LevelComponent"]["Value"], 2);
    EXPECT_EQ(survivor["HealthComponent"]["MaxValue"], 120.0);
    EXPECT_EQ(survivor["ViewComponent"]["Model"], "Vuvov_L2");
    EXPECT_TRUE(survivor.contains("VuvovComponent"));
    EXPECT_TRUE((*e2e::FindObject(merged["scene"], "Slot0"))["children"].empty());
    EXPECT_EQ((*e2e::FindObject(merged["scene"], "Slot1"))["children"].size(), 1u);

    // On the field: off the board, alive, agent and body on, health bar shown, where it was let
    // go; the enemy's squads walk down the lane.
    const Json field = snapshot("field.json");
    EXPECT_TRUE(EntitiesWith(field, "OnBoardUnitTag").empty());
    const int id = (*board[0])["id"];
    const Json* alive = e2e::FindEntity(field, id);
    ASSERT_TRUE(alive);
    EXPECT_EQ((*alive)["LevelComponent"]["Value"], 2);
    EXPECT_TRUE((*alive)["FractionComponent"]["isFriendly"]);
    const auto friends = Monsters(field, "Friendly");
    ASSERT_EQ(friends.size(), 1u) << "the survivor is a root object of the scene";
    const Json& unit = *friends[0];
    EXPECT_EQ(unit["layer"], "AliveUnit");
    EXPECT_FALSE(Disabled(unit, "NavMeshAgent"));
    EXPECT_FALSE(Disabled(unit, "CapsuleCollider"));
    const Json* bar = Child(unit, "Healthbar");
    ASSERT_TRUE(bar);
    EXPECT_TRUE((*bar)["active"]);
    // Released on the landing mark, it stood there before it set off.
    const Json dropped = snapshot("dropped.json");
    const Json* landing = e2e::FindObject(dropped["scene"], "ForLanding");
    ASSERT_TRUE(landing);
    const auto justDropped = Monsters(dropped, "Friendly");
    ASSERT_EQ(justDropped.size(), 1u);
    for (int axis : {0, 2})
        EXPECT_NEAR((*justDropped[0])["position"][axis].get<float>(),
                    (*landing)["position"][axis].get<float>(), 0.5)
            << axis;
    EXPECT_TRUE((*e2e::FindObject(field["scene"], "Slot1"))["children"].empty());

    // The enemy's first squad is on the lane by the drop; by the later snapshot it may have
    // fallen to the survivor.
    auto enemies = Monsters(dropped, "Enemy");
    for (const Json* e : Monsters(field, "Enemy")) enemies.push_back(e);
    ASSERT_FALSE(enemies.empty()) << "no enemy squad arrived";
    for (const Json* e : enemies) {
        EXPECT_EQ((*e)["layer"], "AliveUnit");
        EXPECT_LE(std::abs((*e)["position"][0].get<float>()), 5.0f) << "off the lane";
    }
    for (const Json& entry : field["log"]) EXPECT_NE(entry["level"], "error") << entry;
}

}  // namespace
