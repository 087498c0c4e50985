/*
 * Checks the JSON written for an ECS world: which components appear, how their fields are ordered,
 * and how enums, pointers and dead entities come out. The tests fill pools of small component
 * types, then compare what DumpWorld, DumpEntity and Describe return with literal JSON.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ecs/describe.hpp"
#include "ecs/dump.hpp"
#include "ecs/ecs.hpp"

namespace scene {
// Stands in for an engine object that game code points at from components.
struct Node {
    std::string name;
};
// The JSON library finds this by argument-dependent lookup, so it has to stay in Node's namespace.
// A null node becomes JSON null instead of being dereferenced.
void to_json(nlohmann::ordered_json& j, const Node* node) {
    j = node != nullptr ? nlohmann::ordered_json(node->name) : nlohmann::ordered_json(nullptr);
}
}  // namespace scene

namespace {

enum class Team { kPlayer, kEnemy };

struct Unit {
    int level = 1;
    float speed = 0;
    bool elite = false;
    std::string kind;
    std::vector<int> upgrades;
    std::vector<std::string> tags;
    Team team = Team::kPlayer;
    // With no type behind it to convert, a set pointer is expected as "<ptr>" and a null one as
    // null.
    const void* raw = nullptr;
    scene::Node* node = nullptr;
};
ECS_COMPONENT(Unit, level, speed, elite, kind, upgrades, tags, team, raw, node)
ECS_DESCRIBE(Unit)

struct Armor {
    int value = 0;
};
ECS_COMPONENT(Armor, value)
ECS_DESCRIBE(Armor)

struct Boss {};
ECS_COMPONENT(Boss)
ECS_DESCRIBE(Boss)

struct Scratch {  // not registered
    int junk = 0;
};

TEST(Dump, RegisteredComponentsByNameWithFieldsInDeclaredOrder) {
    ecs::World world;
    scene::Node node{"orc_mesh"};
    int something = 0;
    const ecs::Entity plain = world.NewEntity();
    world.GetPool<Armor>().Add(plain).value = 3;
    const ecs::Entity boss = world.NewEntity();
    world.GetPool<Boss>().Add(boss);
    world.GetPool<Scratch>().Add(boss).junk = 9;
    Unit& unit = world.GetPool<Unit>().Add(boss);
    // The values go by position, so they must follow the order of Unit's fields. kEnemy is the
    // second enumerator, hence the 1 expected for team.
    unit = Unit{7, 2.5f, true, "orc", {1, 2}, {"big", "green"}, Team::kEnemy, &something, &node};
    world.GetPool<Armor>().Add(boss).value = 12;

    // Armor is expected first on entity 1 although it was added last, and Scratch must leave no
    // trace.
    const auto want = nlohmann::ordered_json::parse(R"({"entities": [
        {"id": 0, "components": {"Armor": {"value": 3}}},
        {"id": 1, "components": {
            "Armor": {"value": 12},
            "Boss": {},
            "Unit": {"level": 7, "speed": 2.5, "elite": true, "kind": "orc", "upgrades": [1, 2],
                     "tags": ["big", "green"], "team": 1, "raw": "<ptr>", "node": "orc_mesh"}}}
    ]})");
    const auto got = ecs::DumpWorld(world);
    EXPECT_EQ(got, want) << got.dump(2);
    // ordered_json compares order too; check the key order explicitly for readable failures.
    std::vector<std::string> keys;
    for (const auto& [key, value] : got["entities"][1]["components"]["Unit"].items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"level", "speed", "elite", "kind", "upgrades", "tags",
                                              "team", "raw", "node"}));
}

// Three entities are made and one is deleted. The bare one still counts in the world's dump, with
// an empty components object, while the deleted one is left out there and has no components when
// dumped by itself.
TEST(Dump, NullPointersAndDeadOrBareEntities) {
    ecs::World world;
    const ecs::Entity bare = world.NewEntity();
    const ecs::Entity e = world.NewEntity();
    world.GetPool<Unit>().Add(e);
    const ecs::Entity gone = world.NewEntity();
    world.GetPool<Armor>().Add(gone);
    world.DelEntity(gone);

    const auto unit = ecs::DumpEntity(world, e)["components"]["Unit"];
    EXPECT_TRUE(unit["raw"].is_null());
    EXPECT_TRUE(unit["node"].is_null());
    EXPECT_EQ(ecs::Describe(world, bare), R"({"id":0,"components":{}})");
    EXPECT_EQ(ecs::DumpWorld(world)["entities"].size(), 2u);
    EXPECT_TRUE(ecs::DumpEntity(world, gone)["components"].empty());
    EXPECT_EQ(world.GetPool<Unit>().Name(), "Unit");
    EXPECT_FALSE(world.GetPool<Scratch>().Registered());
    // An unregistered pool still has a name, which must at least contain that of the type.
    EXPECT_NE(world.GetPool<Scratch>().Name().find("Scratch"), std::string::npos);
}

}  // namespace
