// The first battle of a fresh save, played by the real executable on the real content: the
// battle's layout after set-up, the camera flight that switches the fight on, gold every second,
// and two taps on the first buy card that put two monsters on the first two board slots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

class BattleEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("mergefront-e2e-battle-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir / "data");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Runs the script headless at 1/60 s per frame; each "dump" step names a file in `dir`.
    void play(const Json& script) {
        std::ofstream(dir / "script.json") << script.dump();
        const std::string cmd = std::string("'") + MERGEFRONT_EXE +
                                "' --headless --seed 7 --data-dir '" + (dir / "data").string() +
                                "' --script '" + (dir / "script.json").string() + "' > '" +
                                (dir / "out.txt").string() + "' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    Json snapshot(const std::string& name) {
        std::ifstream in(dir / name);
        EXPECT_TRUE(in) << "no snapshot " << name;
        return in ? Json::parse(in) : Json();
    }
    std::string dumpPath(const std::string& name) { return (dir / name).string(); }
    fs::path dir;
};

const Json* Entity(const Json& snap, int id) {
    for (const Json& e : snap["world"]["entities"])
        if (e["id"] == id) return &e["components"];
    return nullptr;
}

// The scene object named `name` anywhere in the tree.
const Json* Find(const Json& objects, const std::string& name) {
    for (const Json& o : objects) {
        if (o["name"] == name) return &o;
        if (const Json* f = Find(o["children"], name)) return f;
    }
    return nullptr;
}

TEST_F(BattleEndToEnd, FirstBattleFromAFreshSave) {
    play(Json::array({
        {{"wait_frames", 3}},
        {{"dump", dumpPath("layout.json")}},
        {{"wait_seconds", 4}},
        {{"dump", dumpPath("fight.json")}},
        {{"wait_seconds", 1}},
        {{"dump", dumpPath("second.json")}},
        {{"tap", "BuyCard0"}},
        {{"wait_frames", 2}},
        {{"tap", "BuyCard0"}},
        {{"wait_frames", 2}},
        {{"dump", dumpPath("bought.json")}},
        {{"quit", true}},
    }));

    // Set-up: one player base, the first enemy base active, the camera and the board.
    const Json layout = snapshot("layout.json");
    const Json& state = layout["state"];
    const int player = state["_playerBaseEntity"];
    ASSERT_GE(player, 0);
    ASSERT_FALSE(state["_enemyBaseEntity"].empty());
    const int firstEnemy = state["_enemyBaseEntity"][0];
    EXPECT_EQ(state["_currentActiveEnemyBaseInArray"], 0);
    const Json* base = Entity(layout, player);
    ASSERT_TRUE(base);
    EXPECT_TRUE(base->contains("BaseTag"));
    EXPECT_TRUE((*base)["FractionComponent"]["isFriendly"]);
    EXPECT_FALSE((*base)["ViewComponent"]["Model"].is_null());
    const Json* enemy = Entity(layout, firstEnemy);
    ASSERT_TRUE(enemy);
    EXPECT_FALSE(enemy->contains("DisabledBaseTag"));
    EXPECT_FALSE((*enemy)["FractionComponent"]["isFriendly"]);
    for (size_t i = 1; i < state["_enemyBaseEntity"].size(); ++i)
        EXPECT_TRUE(Entity(layout, state["_enemyBaseEntity"][i])->contains("DisabledBaseTag"));
    const Json* camera = Entity(layout, state["CameraEntity"]);
    ASSERT_TRUE(camera);
    EXPECT_FALSE((*camera)["CameraComponent"]["isOnBoard"]);
    ASSERT_TRUE(Entity(layout, state["BoardEntity"]));
    EXPECT_TRUE(layout["state"]["PreparedSystems"]);

    // The flight is over: the fight runs unless a tutorial stage holds it back.
    const Json fight = snapshot("fight.json");
    EXPECT_TRUE((*Entity(fight, fight["state"]["CameraEntity"]))["CameraComponent"]["isOnBoard"]);
    EXPECT_EQ(fight["state"]["FightSystems"], !fight["tutorial"]["StageIsEnable"].get<bool>());

    // A second of fight pays the player 2 plus the base's modifier.
    const int modifier = (*Entity(fight, player))["GoldAddingComponent"]["Modifier"];
    const Json second = snapshot("second.json");
    if (fight["state"]["FightSystems"]) {
        EXPECT_EQ(
            second["state"]["PlayerGold"].get<int>() - fight["state"]["PlayerGold"].get<int>(),
            2 + modifier);
    }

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
        (*Entity(bought, bought["state"]["BoardEntity"]))["ViewComponent"]["GameObject"];
    const Json* board = Find(bought["scene"]["objects"], boardName);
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
