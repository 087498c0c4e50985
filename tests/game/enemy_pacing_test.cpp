// The enemy side of every shipped level, played for three minutes with the real squad and income
// systems and no bounties: every enemy base must send each of its squads, and the level's hardest
// squad must be on the lane within two minutes. The bases share one purse and the cheapest squad
// that fits goes first, so a base whose squads cost more than another's by the enemy's income
// or more never sends; docs/design.md explains the pricing rule this guards.
//
// Run it alone to see each level's timeline:
//   build/release/mergefront-tests-game --gtest_filter=EnemyPacing.*
#include <fmt/core.h>

#include <iostream>
#include <map>

#include "game/battlefield/gold_adding_timer_system.h"
#include "game/battlefield/init_base.h"
#include "game/battlefield/spawn_logic_enemy_player_system.h"
#include "game/core/scripts.h"
#include "tests/game/battle_fixture.h"

namespace game::test {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kSeconds = 180;
constexpr float kHardestBy = 120;

// Each spawn line is moved to its own depth (z = kLineZ + base index) so that a squad names the
// base that sent it; the recorder takes the events before any monster is built.
constexpr float kLineZ = 1000;

struct Sent {
    float at;  // seconds since the fight began
    int base, squad;
};

struct Recorder : ecs::System {
    ecs::WorldRef world{this};
    ecs::FilterRef<ecs::Inc<MonsterSpawnEvent>> events{this};
    ecs::PoolRef<MonsterSpawnEvent> pool{this};
    std::vector<std::pair<float, int>>* seen = nullptr;  // (time, base) of every monster
    int* frame = nullptr;
    void Run() override {
        ++*frame;
        std::vector<ecs::Entity> done;
        for (ecs::Entity e : events) {
            seen->push_back({*frame * kFrame, int(pool->Get(e).SpawnPoint.z - kLineZ + 0.5f)});
            done.push_back(e);
        }
        for (ecs::Entity e : done) world->DelEntity(e);
    }
};

struct FightFromTheStart : ecs::System {
    ecs::SharedRef<GameState> state{this};
    void Init() override { state->FightSystems = true; }
};

class EnemyPacing : public GameFixture {
protected:
    void SetUp() override {
        data = FreshFolder();
        MakeEngine(MERGEFRONT_CONTENT_DIR);  // with the services the executable installs
        Tutorial::ResetForTests();
        Tutorial::CurrentStage = Tutorial::Stage::TutorialsOver;
    }
    void TearDown() override {
        EcsStartup::GroupFiller() = FillGroup;
        Tutorial::ResetForTests();
        GameFixture::TearDown();
    }
};

// The price of a squad and its weight: level-1 cost doubled per level above 1.
int Weight(const MonstersSquad& s) {
    return SpawnLogicEnemyPlayerSystem::SquadPrice(s) << (s.MonstersLevel - 1);
}

TEST_F(EnemyPacing, EveryEnemyBaseSendsItsSquadsAndTheHardestComesWithinTwoMinutes) {
    static std::vector<std::pair<float, int>> seen;
    static int frame = 0;
    EcsStartup::GroupFiller() = [](GroupId g, ecs::Systems& s) {
        if (g == GroupId::GlobalInit) {
            s.Add(new StandInInterface());
            s.Add(new FightFromTheStart());
        }
        if (g == GroupId::Prepared) s.Add(new InitBase());
        if (g == GroupId::Fight) {
            s.Add(new SpawnLogicEnemyPlayerSystem());
            auto* r = new Recorder();
            r->seen = &seen;
            r->frame = &frame;
            s.Add(r);
            s.Add(new GoldAddingTimerSystem());
        }
    };
    std::vector<std::string> problems;
    int levels = 0;
    for (const std::string& scene : engine->project().scenes()) {
        if (scene.rfind("Level_", 0) != 0) continue;
        ++levels;
        SCOPED_TRACE(scene);
        seen.clear();
        frame = 0;
        GoldAddingTimerSystem::_timerCurrentValue = GoldAddingTimerSystem::_timerMaxValue;
        ASSERT_TRUE(engine->loadSceneNow(scene))
            << ::testing::PrintToString(engine->log().texts(engine::LogLevel::Error));
        // Enemy bases in scene order: the spawners' order, the first one the main base.
        std::vector<BaseTagMB*> bases;
        for (BaseTagMB* b : engine->scene()->findObjectsOfType<BaseTagMB>())
            if (!b->isFriendly) bases.push_back(b);
        ASSERT_FALSE(bases.empty());
        for (size_t i = 0; i < bases.size(); ++i) {
            ASSERT_NE(bases[i]->SpawnPoint, nullptr) << bases[i]->object().name();
            engine::Vec3 p = bases[i]->SpawnPoint->position();
            p.z = kLineZ + float(i);
            bases[i]->SpawnPoint->setPosition(p);
        }
        for (int f = 0; f < kSeconds * 60 + 1; ++f) engine->frame(kFrame);

        // Monsters of one base in one frame are one squad; squads go in list order.
        std::vector<Sent> sent;
        std::map<int, int> next;  // base -> squad index it sends next
        for (size_t i = 0; i < seen.size(); ++i) {
            const auto [at, b] = seen[i];
            if (i > 0 && seen[i - 1].first == at && seen[i - 1].second == b) continue;
            ASSERT_GE(b, 0);
            ASSERT_LT(b, int(bases.size()));
            const int squad = next[b];
            next[b] = (squad + 1) % int(bases[size_t(b)]->MonstersSquads.size());
            sent.push_back({at, b, squad});
        }

        int hardestBase = 0, hardestSquad = 0;
        for (size_t b = 0; b < bases.size(); ++b)
            for (size_t q = 0; q < bases[b]->MonstersSquads.size(); ++q)
                if (Weight(bases[b]->MonstersSquads[q]) >
                    Weight(bases[size_t(hardestBase)]->MonstersSquads[size_t(hardestSquad)]))
                    hardestBase = int(b), hardestSquad = int(q);

        std::cout << scene << " (enemy income " << 2 + bases[0]->GoldAddingModifier << "/s):\n";
        for (size_t b = 0; b < bases.size(); ++b) {
            std::string line = fmt::format("  {}:", bases[b]->object().name());
            std::vector<bool> squadSent(bases[b]->MonstersSquads.size(), false);
            int count = 0;
            for (const Sent& s : sent) {
                if (s.base != int(b)) continue;
                squadSent[size_t(s.squad)] = true;
                if (++count <= 8) line += fmt::format(" {:.0f}s#{}", s.at, s.squad + 1);
            }
            std::cout << line << fmt::format(" ({} squads in {} s)\n", count, kSeconds);
            for (size_t q = 0; q < squadSent.size(); ++q)
                if (!squadSent[q])
                    problems.push_back(fmt::format("{}: base '{}' never sends squad {} ('{}')",
                                                   scene, bases[b]->object().name(), q + 1,
                                                   bases[b]->MonstersSquads[q].Name));
        }
        float hardestAt = -1;
        for (const Sent& s : sent)
            if (s.base == hardestBase && s.squad == hardestSquad) {
                hardestAt = s.at;
                break;
            }
        std::cout << fmt::format("  hardest: '{}' squad {} at {:.0f} s\n",
                                 bases[size_t(hardestBase)]->object().name(), hardestSquad + 1,
                                 hardestAt);
        if (hardestAt < 0 || hardestAt > kHardestBy)
            problems.push_back(fmt::format(
                "{}: the hardest squad (base '{}', squad {}) {}", scene,
                bases[size_t(hardestBase)]->object().name(), hardestSquad + 1,
                hardestAt < 0 ? std::string("never comes")
                              : fmt::format("comes only at {:.0f} s", hardestAt)));
    }
    EXPECT_EQ(levels, 15);
    std::string all;
    for (const std::string& p : problems) all += "\n  " + p;
    EXPECT_TRUE(problems.empty())
        << problems.size()
        << " problem(s) in content/battles.json (rebalance the squads or the main base's income; "
           "run python3 tools/make_levels.py after):"
        << all;
}

}  // namespace
}  // namespace game::test
