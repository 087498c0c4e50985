// Movement and attack states: what happens when a body enters a walking unit's reach, the path
// cleared on every frame while it stays (whoever set it, on whichever agent), walking again
// towards a target that stood still, melee and ranged units stopping independently, and the
// attack flags a unit keeps when its fight ends.
#include "engine/navigation/navigation.h"
#include "game/combat/in_out_fight_unit_system.h"
#include "game/combat/on_off_attack_unit_system.h"
#include "game/combat/on_off_run_amination_system.h"
#include "game/combat/stop_unit_system.h"
#include "game/combat/targeting_system.h"
#include "game/combat/unit_move_to_target_system.h"
#include "tests/game/combat_fixture.h"

namespace game::test {
namespace {

class MovementTest : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        // The fight group's order for these systems.
        group = systems<UnitMoveToTargetSystem, StopUnitSystem, OnOffRunAminationSystem,
                        TargetingSystem, OnOffAttackUnitSystem, InOutFightUnitSystem>();
    }
    engine::NavMeshAgent& agent(const Fighter& f) {
        return *pool<Movable>().Get(f.entity).NavMeshAgent;
    }
    engine::Animator& animator(const Fighter& f) {
        return *pool<Animable>().Get(f.entity).Animator;
    }
    std::unique_ptr<ecs::Systems> group;
};

TEST_F(MovementTest, ABodyInReachStopsTheUnitAndItWalksAgainWhenTheReachEmpties) {
    Fighter u = unit("U", true, {0, 0, -5});
    Fighter e = unit("E", false, {0, 0, 5});  // stands still all along
    pool<DeadTag>().Add(e.entity);            // out of the systems' way; still a target
    u.detection->OnTriggerEnter(*e.body);
    pool<DeadTag>().Del(e.entity);
    u.detection->OnTriggerEnter(*e.body);
    group->Run();  // targets E
    group->Run();  // walks to it
    ASSERT_EQ(targetable(u).TargetEntity, e.entity);
    ASSERT_TRUE(agent(u).hasPath());
    EXPECT_EQ(agent(u).destination(), e.root->transform().position());
    EXPECT_TRUE(animator(u).getBool("isRunning"));
    EXPECT_FALSE(animator(u).getBool("Melee"));

    // E enters reach: stopped, path cleared, running off, melee on, in one run.
    u.melee->OnTriggerEnter(*e.body);
    group->Run();
    EXPECT_TRUE(pool<IsForcedStoppedTag>().Has(u.entity));
    EXPECT_FALSE(agent(u).hasPath());
    EXPECT_FALSE(animator(u).getBool("isRunning"));
    EXPECT_TRUE(animator(u).getBool("Melee"));
    EXPECT_FALSE(animator(u).getBool("Range"));

    // Still in reach: the path is cleared again on every frame, whoever set it.
    agent(u).setDestination({0, 0, 20});
    group->Run();
    EXPECT_FALSE(agent(u).hasPath());

    // Reach empties: walking again at once; the next run steers towards E, which has not moved.
    u.melee->OnTriggerExit(*e.body);
    group->Run();
    EXPECT_FALSE(pool<IsForcedStoppedTag>().Has(u.entity));
    EXPECT_TRUE(animator(u).getBool("isRunning"));
    EXPECT_FALSE(animator(u).getBool("Melee"));
    group->Run();
    EXPECT_TRUE(agent(u).hasPath());
    EXPECT_EQ(agent(u).destination(), e.root->transform().position());
}

// The path of a unit held in reach is cleared whenever it has one, whichever agent the unit
// moves with now: one that walks on through another unit's agent is stopped too.
TEST_F(MovementTest, AUnitHeldInReachHasItsCurrentAgentsPathCleared) {
    Fighter u = unit("U", true, {-4, 0, -5});
    Fighter v = unit("V", true, {4, 0, -5});
    Fighter e = unit("E", false, {0, 0, 5});
    pool<UntargetableTag>().Add(v.entity);  // keeps the destination given below
    u.melee->OnTriggerEnter(*e.body);
    group->Run();
    group->Run();  // held: nothing left to clear
    ASSERT_TRUE(pool<IsForcedStoppedTag>().Has(u.entity));
    ASSERT_TRUE(agent(v).setDestination({4, 0, 20}));
    group->Run();
    ASSERT_TRUE(agent(v).hasPath()) << "V is not held";
    pool<Movable>().Get(u.entity).NavMeshAgent = &agent(v);
    group->Run();
    EXPECT_FALSE(agent(v).hasPath());
}

TEST_F(MovementTest, MeleeAndRangedUnitsStopOnTheirOwnReach) {
    struct Case {
        const char* name;
        bool meleeEntry, rangeEntry;
        bool stopped, melee, range;
    };
    const Case cases[] = {
        {"nothing in reach", false, false, false, false, false},
        {"melee reach", true, false, true, true, false},
        {"range reach", false, true, true, false, true},
        {"both", true, true, true, true, true},
    };
    float x = -15;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fighter u = unit("U", true, {x, 0, -5});
        Fighter e = unit("E", false, {x, 0, 5});
        x += 8;
        u.detection->OnTriggerEnter(*e.body);
        if (c.meleeEntry) u.melee->OnTriggerEnter(*e.body);
        if (c.rangeEntry) u.range->OnTriggerEnter(*e.body);
        group->Run();
        group->Run();
        EXPECT_EQ(pool<IsForcedStoppedTag>().Has(u.entity), c.stopped);
        EXPECT_EQ(animator(u).getBool("isRunning"), !c.stopped);
        EXPECT_EQ(animator(u).getBool("Melee"), c.melee);
        EXPECT_EQ(animator(u).getBool("Range"), c.range);
        // The enemy has nothing in reach: it walks on.
        EXPECT_FALSE(pool<IsForcedStoppedTag>().Has(e.entity));
        EXPECT_TRUE(animator(e).getBool("isRunning"));
    }
}

TEST_F(MovementTest, AttackFlagsStayWhenTheDetectionZoneEmpties) {
    Fighter u = unit("U", true, {0, 0, -5});
    Fighter e = unit("E", false, {0, 0, 5});
    u.detection->OnTriggerEnter(*e.body);
    u.melee->OnTriggerEnter(*e.body);
    group->Run();  // in the fight from this run on
    group->Run();
    ASSERT_TRUE(animator(u).getBool("Melee"));
    // The detection zone empties first: the run drops the unit from the fight...
    u.detection->OnTriggerExit(*e.body);
    group->Run();
    // ...so when the melee zone empties too, nothing writes "Melee" any more.
    u.melee->OnTriggerExit(*e.body);
    group->Run();
    EXPECT_FALSE(pool<InFightTag>().Has(u.entity));
    EXPECT_TRUE(animator(u).getBool("Melee"));
    EXPECT_TRUE(animator(u).getBool("isRunning"));
}

TEST_F(MovementTest, AUnitWithoutATargetKeepsItsDestination) {
    Fighter u = unit("U", true, {0, 0, -5});
    pool<UntargetableTag>().Add(u.entity);  // no target is ever chosen for it
    const engine::Vec3 goal{3, 0, 0};
    agent(u).setDestination(goal);
    group->Run();
    EXPECT_EQ(targetable(u).TargetEntity, -1);
    EXPECT_EQ(agent(u).destination(), goal);
}

}  // namespace
}  // namespace game::test
