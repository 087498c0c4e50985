// Enemy bases buying their squads from the one enemy purse: the tick, the price, the squad order
// and its wrap, the spawn line across the lane, and squads that are free or cannot be built.
#include <fmt/core.h>

#include <memory>

#include "engine/animation/animator.h"
#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "game/battlefield/spawn_logic_enemy_player_system.h"
#include "game/core/records.h"
#include "game/core/scripts.h"
#include "tests/game/battle_fixture.h"

namespace game::test {
namespace {

class EnemySquadTest : public BattleFixture {
protected:
    // A catalogue record costing `cost`, with a model for each level.
    MonsterStorage* monster(int cost, bool buildable = true) {
        auto m = std::make_unique<MonsterStorage>();
        m->Cost = cost;
        m->MonsterID = MonstersID::Value::Vuvov;
        m->Health = 100;
        m->Damage = 10;
        m->MoveSpeed = 3;
        m->Elemental = ElementalType::Fire;
        for (int l = 1; buildable && l <= 4; ++l) {
            MonsterVisualAndAnimations v;
            v.Name = fmt::format("Level_{}", l);
            v.ModelPrefab = engine->assets().get<engine::Template>("MeleeModel");
            v.RuntimeAnimatorController = engine->assets().get<engine::AnimatorController>("Unit");
            v.Avatar = engine->assets().get<engine::Avatar>("Beast");
            m->VisualAndAnimations.push_back(v);
        }
        records.push_back(std::move(m));
        return records.back().get();
    }
    MonstersSquad squad(std::vector<MonsterStorage*> monsters, int level = 1) {
        MonstersSquad s;
        s.MonstersLevel = level;
        s.Monsters = std::move(monsters);
        return s;
    }
    BaseTagMB& base(const std::string& name) { return *object(name).getComponent<BaseTagMB>(); }
    // The battle scene with these squads on bases A and B (C has none), and the enemy squad
    // system on its own, so each tick is in the test's hands.
    void startWith(std::vector<MonstersSquad> a, std::vector<MonstersSquad> b = {}) {
        ASSERT_TRUE(engine->loadSceneNow("Battle"));
        base("EnemyBaseA").MonstersSquads = std::move(a);
        base("EnemyBaseB").MonstersSquads = std::move(b);
        base("EnemyBaseB").SpawnPoint = &object("EnemyBaseB/Body").transform();
        engine->frame(1.0f / 60);
        startup = engine->scene()->findObjectOfType<EcsStartup>();
        ASSERT_NE(startup, nullptr);
        group = std::make_unique<ecs::Systems>(world(), &state());
        spawner = new SpawnLogicEnemyPlayerSystem();
        group->Add(spawner);
        group->Inject();
        group->Init();
    }
    void setGold(int gold) {
        const int have = state().GetEnemyGold();
        if (gold > have) state().AddEnemyGold(gold - have);
        if (gold < have) state().RevomeEnemyGold(have - gold);
    }
    // Runs the system once; the events it raised, taken out of the world.
    std::vector<MonsterSpawnEvent> run() {
        group->Run();
        std::vector<MonsterSpawnEvent> out;
        std::vector<ecs::Entity> events;
        for (ecs::Entity e : world().Filter<ecs::Inc<MonsterSpawnEvent>>()) events.push_back(e);
        for (ecs::Entity e : events) {
            out.push_back(pool<MonsterSpawnEvent>().Get(e));
            world().DelEntity(e);
        }
        return out;
    }
    std::vector<MonsterSpawnEvent> tick() {
        spawner->_timeToSpawnCurrentValue = 0;
        return run();
    }
    int spawnerOf(const std::string& name) { return entityOf(name); }
    int actualSquad(const std::string& name) {
        return pool<MonsterSpawner>().Get(spawnerOf(name)).ActualSquad;
    }

    std::vector<std::unique_ptr<MonsterStorage>> records;
    std::unique_ptr<ecs::Systems> group;
    SpawnLogicEnemyPlayerSystem* spawner = nullptr;
};

// Gold 25 for three monsters of 10: the first tick, a second after the fight starts, buys
// nothing and keeps the squad; at 30 the squad goes, the purse is empty and the next squad is up.
TEST_F(EnemySquadTest, ASquadWaitsForItsPriceAndThenGoesWhole) {
    MonsterStorage* ten = monster(10);
    startWith({squad({ten, ten, ten}), squad({ten})});
    setGold(25);
    int runs = 0;
    std::vector<MonsterSpawnEvent> sent;
    for (; runs < 62 && sent.empty(); ++runs) sent = run();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(state().GetEnemyGold(), 25);
    EXPECT_EQ(actualSquad("EnemyBaseA"), 0);

    setGold(30);
    sent = tick();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(state().GetEnemyGold(), 0);
    EXPECT_EQ(actualSquad("EnemyBaseA"), 1);
    const engine::Vec3 at = base("EnemyBaseA").SpawnPoint->position();
    for (const MonsterSpawnEvent& e : sent) {
        EXPECT_FALSE(e.isFriendly);
        EXPECT_EQ(e.Holder, nullptr);
        EXPECT_EQ(e.Cost, 10);
        EXPECT_EQ(e.Health, 100);
        EXPECT_EQ(e.Elemental, ElementalType::Fire);
        EXPECT_EQ(e.SpawnPoint.y, at.y);
        EXPECT_EQ(e.SpawnPoint.z, at.z);
        EXPECT_EQ(e.Direction, base("EnemyBaseA").SpawnPoint->rotation());
    }
    // Between ticks nothing is bought, however rich the purse.
    setGold(100);
    EXPECT_TRUE(run().empty());
}

// Squads go in their order and start again after the last.
TEST_F(EnemySquadTest, SquadsTakeTurnsAndWrapAround) {
    MonsterStorage* ten = monster(10);
    startWith({squad({ten}), squad({ten, ten})});
    setGold(1000);
    std::vector<size_t> sizes;
    for (int i = 0; i < 4; ++i) sizes.push_back(tick().size());
    EXPECT_EQ(sizes, (std::vector<size_t>{1, 2, 1, 2}));
    EXPECT_EQ(actualSquad("EnemyBaseA"), 0);
    EXPECT_EQ(state().GetEnemyGold(), 1000 - 60);
}

// The line is centred on x = 0, two units apart, whatever the spawn point's own x.
TEST_F(EnemySquadTest, TheSpawnLineIsCentredOnTheLane) {
    struct Case {
        int monsters;
        std::vector<float> xs;
    };
    for (const Case& c : {Case{1, {0}}, Case{3, {-2, 0, 2}}, Case{4, {-3, -1, 1, 3}}}) {
        SCOPED_TRACE(c.monsters);
        startWith({squad(std::vector<MonsterStorage*>(size_t(c.monsters), monster(1)))});
        base("EnemyBaseA").SpawnPoint->setPosition({7, 1, 25});
        setGold(10);
        std::vector<float> xs;
        for (const MonsterSpawnEvent& e : tick()) xs.push_back(e.SpawnPoint.x);
        EXPECT_EQ(xs, c.xs);
    }
}

// Two bases, one purse: the first in order is served first, the other waits until the purse
// holds enough for it after the first; a dead base buys nothing.
TEST_F(EnemySquadTest, BasesShareOnePurseInTheirOrder) {
    MonsterStorage* ten = monster(10);
    startWith({squad({ten})}, {squad({ten, ten})});
    setGold(25);
    EXPECT_EQ(tick().size(), 1u);  // A
    EXPECT_EQ(state().GetEnemyGold(), 15);
    setGold(30);
    EXPECT_EQ(tick().size(), 3u);  // A, then B with the 20 left
    EXPECT_EQ(state().GetEnemyGold(), 0);

    pool<DeadTag>().Add(spawnerOf("EnemyBaseA"));
    setGold(20);
    EXPECT_EQ(tick().size(), 2u);  // B alone
    EXPECT_EQ(state().GetEnemyGold(), 0);
}

// A level-2 squad is built with doubled health, damage and bounty at the same price; a free
// squad goes with the purse's own error line and the purse untouched.
TEST_F(EnemySquadTest, SquadLevelAndFreeSquads) {
    startWith({squad({monster(10)}, 2), squad({monster(0), monster(0)})});
    setGold(10);
    auto sent = tick();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Level, 2);
    pool<MonsterSpawnEvent>().Add(world().NewEntity()) = sent[0];
    engine->frame(1.0f / 60);  // the spawning system builds it
    int built = -1;
    for (ecs::Entity e : world().Filter<ecs::Inc<UnitTag, LevelComponent>>()) built = e;
    ASSERT_GE(built, 0);
    EXPECT_EQ(pool<HealthComponent>().Get(built).MaxValue, 200);
    EXPECT_EQ(pool<DamageComponent>().Get(built).Value, 20);
    EXPECT_EQ(pool<DroppingGoldComponent>().Get(built).GoldValue, 20);
    EXPECT_EQ(state().GetEnemyGold(), 0);

    engine->log().clearEntries();
    EXPECT_EQ(tick().size(), 2u);
    EXPECT_TRUE(logged("Trying to remove minus value for EnemyGold!"));
    EXPECT_EQ(state().GetEnemyGold(), 0);
    EXPECT_EQ(actualSquad("EnemyBaseA"), 0);
}

// A squad whose monster cannot be built costs nothing and is passed over, reported once; the
// base goes on with its next squad.
TEST_F(EnemySquadTest, ASquadThatCannotBeBuiltTakesNoGold) {
    MonsterStorage* ten = monster(10);
    startWith({squad({ten, monster(10, false)}), squad({ten})});
    setGold(100);
    EXPECT_TRUE(tick().empty());
    EXPECT_EQ(state().GetEnemyGold(), 100);
    EXPECT_EQ(tick().size(), 1u);
    EXPECT_TRUE(tick().empty());
    EXPECT_EQ(state().GetEnemyGold(), 90);
    int reports = 0;
    for (const std::string& e : engine->log().texts(engine::LogLevel::Error))
        reports += e.find("cannot send squad 0") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace game::test
