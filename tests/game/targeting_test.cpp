// Targeting: fallback bases, the earliest entry, targets leaving the zone, the retarget without a
// back-reference, the clean-up after a target's death, no enemy base, dead units, and turning to
// face the target.
#include <algorithm>

#include "game/combat/in_out_fight_unit_system.h"
#include "game/combat/reset_is_target_component_after_death.h"
#include "game/combat/retarget_on_enemy_in_detection_zone_system.h"
#include "game/combat/targeting_system.h"
#include "game/combat/unit_looking_system.h"
#include "tests/game/combat_fixture.h"

namespace game::test {
namespace {

class TargetingTest : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        group = systems<TargetingSystem, RetargetOnEnemyInDetectionZoneSystem, InOutFightUnitSystem,
                        ResetIsTargetComponentAfterDeath>();
    }
    void run(int times = 1) {
        for (int i = 0; i < times; ++i) group->Run();
    }
    std::vector<int> of(int entity) {
        return pool<IsTarget>().Has(entity) ? pool<IsTarget>().Get(entity).OfEntitys
                                            : std::vector<int>{};
    }
    void enter(const Fighter& owner, const Fighter& other) {
        owner.detection->OnTriggerEnter(*other.body);
    }
    void leave(const Fighter& owner, const Fighter& other) {
        owner.detection->OnTriggerExit(*other.body);
    }
    std::unique_ptr<ecs::Systems> group;
};

TEST_F(TargetingTest, EmptyDetectionZoneFallsBackToTheSidesBaseListedOnce) {
    const int enemyBase = state().GetEnemyBaseEntity();
    const int playerBase = state().GetPlayerBaseEntity();
    Fighter friendly = unit("Friendly", true, {-5, 0, 0});
    Fighter enemy = unit("Enemy", false, {5, 0, 0});
    run(3);
    EXPECT_EQ(targetable(friendly).TargetEntity, enemyBase);
    EXPECT_EQ(targetable(friendly).TargetObject, &object("EnemyBaseA"));
    EXPECT_EQ(targetable(enemy).TargetEntity, playerBase);
    EXPECT_EQ(targetable(enemy).TargetObject, &object("PlayerBase"));
    // Confirmed on every run, listed once.
    auto listings = [&](int base, int unit) {
        const std::vector<int> list = of(base);
        return std::count(list.begin(), list.end(), unit);
    };
    EXPECT_EQ(listings(enemyBase, friendly.entity), 1);
    EXPECT_EQ(listings(playerBase, enemy.entity), 1);
    EXPECT_FALSE(pool<InFightTag>().Has(friendly.entity));
}

TEST_F(TargetingTest, EarliestEntryIsTheTargetAndTheNextTakesOverWhenItLeaves) {
    Fighter u = unit("U", true, {0, 0, 0});
    Fighter e1 = unit("E1", false, {2, 0, 0});
    Fighter e2 = unit("E2", false, {4, 0, 0});
    run();  // the base first, then enemies come
    enter(u, e1);
    enter(u, e2);
    run();
    EXPECT_EQ(targetable(u).TargetEntity, e1.entity);
    EXPECT_EQ(targetable(u).TargetObject, e1.root);
    EXPECT_EQ(of(e1.entity), std::vector<int>{u.entity});
    EXPECT_TRUE(pool<InFightTag>().Has(u.entity));

    // E1 leaves: the retarget step turns to E2 in the same run, without a back-reference
    // (targeting skips a unit that aims at a unit).
    leave(u, e1);
    run();
    EXPECT_EQ(targetable(u).TargetEntity, e2.entity);
    EXPECT_EQ(targetable(u).TargetObject, e2.root);
    EXPECT_TRUE(of(e2.entity).empty());

    // The last one leaves: the target stays, and the unit is out of the fight.
    leave(u, e2);
    run();
    EXPECT_EQ(targetable(u).TargetEntity, e2.entity);
    EXPECT_FALSE(pool<InFightTag>().Has(u.entity));
}

// Runs that find the zone as they left it pass the unit over; one leave and one entry between two
// runs leave the list as long as it was, and a target set by someone else is not the zone's.
TEST_F(TargetingTest, TheRetargetSeesEveryChangeOfTheZoneAndOfTheTarget) {
    Fighter u = unit("U", true, {0, 0, 0});
    Fighter a = unit("A", false, {2, 0, 0});
    Fighter b = unit("B", false, {4, 0, 0});
    enter(u, a);
    run(2);
    ASSERT_EQ(targetable(u).TargetEntity, a.entity);

    leave(u, a);
    enter(u, b);
    run();
    EXPECT_EQ(targetable(u).TargetEntity, b.entity);
    EXPECT_EQ(targetable(u).TargetObject, b.root);

    Targetable& t = targetable(u);
    t.TargetEntity = a.entity;
    t.TargetObject = a.root;
    run();
    EXPECT_EQ(targetable(u).TargetEntity, b.entity);
    EXPECT_EQ(targetable(u).TargetObject, b.root);
}

TEST_F(TargetingTest, DeathOfATargetClearsItsChoosersByTheEndOfTheRun) {
    Fighter x = unit("X", false, {0, 0, 0});
    Fighter chooser = unit("Chooser", true, {2, 0, 0});
    Fighter retargeted = unit("Retargeted", true, {-2, 0, 0});
    Fighter other = unit("Other", false, {0, 0, 3});
    // The chooser picks X by targeting, twice listed in its melee zone.
    enter(chooser, x);
    chooser.melee->OnTriggerEnter(*x.body);
    chooser.melee->OnTriggerEnter(*x.body);
    run();
    ASSERT_EQ(of(x.entity), std::vector<int>{chooser.entity});
    // The other one aims at X only through the retarget step: it targets Other first.
    enter(retargeted, other);
    run();
    enter(retargeted, x);
    leave(retargeted, other);
    run();
    ASSERT_EQ(targetable(retargeted).TargetEntity, x.entity);

    pool<DeadTag>().Add(x.entity);
    run();
    EXPECT_FALSE(pool<IsTarget>().Has(x.entity));
    // One listing takes one entry for X out of each list.
    EXPECT_EQ(targetable(chooser).EntitysInMeleeZone, std::vector<int>{x.entity});
    EXPECT_TRUE(targetable(chooser).EntitysInDetectionZone.empty());
    EXPECT_EQ(targetable(chooser).TargetEntity, -1);
    EXPECT_EQ(targetable(chooser).TargetObject, nullptr);
    // Not a chooser: untouched.
    EXPECT_EQ(targetable(retargeted).TargetEntity, x.entity);
    EXPECT_EQ(targetable(retargeted).EntitysInDetectionZone, std::vector<int>{x.entity});
}

TEST_F(TargetingTest, ADeadUnitFallsBackToItsBaseOnceListed) {
    Fighter dead = unit("Dead", true, {0, 0, 0});
    pool<DeadTag>().Add(dead.entity);
    run(3);
    const int base = state().GetEnemyBaseEntity();
    EXPECT_EQ(targetable(dead).TargetEntity, base);
    EXPECT_EQ(of(base), std::vector<int>{dead.entity});
}

TEST_F(TargetingTest, FightingUnitsTurnToFaceTheirTargetWithoutTilting) {
    auto looking = std::make_unique<ecs::Systems>(world());
    looking->Add(new UnitLookingSystem());
    looking->Inject();
    Fighter u = unit("U", true, {0, 0, 0});
    Fighter e = unit("E", false, {6, 3, 0});
    enter(u, e);
    run();
    looking->Run();
    const engine::Vec3 forward = u.root->transform().forward();
    EXPECT_NEAR(forward.x, 1, 1e-5);
    EXPECT_NEAR(forward.y, 0, 1e-5);
    // A unit out of the fight does not turn.
    const engine::Quat before = e.root->transform().rotation();
    looking->Run();
    EXPECT_EQ(e.root->transform().rotation(), before);
    // A target that moves is followed, step after step.
    for (const engine::Vec3 to : {engine::Vec3(0, 0, 6), engine::Vec3(6, 0, 0)}) {
        e.root->transform().setPosition(to);
        looking->Run();
        EXPECT_NEAR(glm::dot(u.root->transform().forward(), glm::normalize(to)), 1, 1e-5);
    }
    // But not once it is being destroyed, wherever it has gone.
    e.root->transform().setPosition({0, 0, 6});
    engine->scene()->destroy(*e.root);
    looking->Run();
    EXPECT_NEAR(u.root->transform().forward().x, 1, 1e-5);
}

// Looks are passed over while nobody moves; what else changes a look must still turn the unit:
// another target where it stands, a turn made by someone else, a new unit under a reused id.
TEST_F(TargetingTest, AStandingUnitStillTurnsWhenItsTargetOrItsHeadingChanges) {
    auto looking = std::make_unique<ecs::Systems>(world());
    looking->Add(new UnitLookingSystem());
    looking->Inject();
    // How straight `f` faces the point `to` seen from above: 1 when it does.
    auto facing = [&](const Fighter& f, engine::Vec3 to) {
        engine::Vec3 d = to - f.root->transform().position();
        d.y = 0;
        return glm::dot(f.root->transform().forward(), glm::normalize(d));
    };
    Fighter u = unit("U", true, {0, 0, 0});
    Fighter east = unit("East", false, {6, 0, 0});
    Fighter north = unit("North", false, {0, 0, 6});
    enter(u, east);
    run();
    looking->Run();
    ASSERT_NEAR(facing(u, {6, 0, 0}), 1, 1e-5);
    looking->Run();  // nothing changed: passed over, still facing East

    // Another target, neither having moved.
    Targetable& t = targetable(u);
    t.TargetEntity = north.entity;
    t.TargetObject = north.root;
    looking->Run();
    EXPECT_NEAR(facing(u, {0, 0, 6}), 1, 1e-5);

    // Turned away by someone else: turned back.
    u.root->transform().setRotation(engine::LookRotation({-1, 0, 0}));
    looking->Run();
    EXPECT_NEAR(facing(u, {0, 0, 6}), 1, 1e-5);

    // The entity goes (its object stays until the frame's end) and a new unit takes its id,
    // aimed at the same unmoved target; it faces away from it until it looks.
    world().DelEntity(u.entity);
    Fighter v = unit("V", true, {0, 0, 0});
    ASSERT_EQ(v.entity, u.entity) << "the world no longer gives a freed id out next";
    v.root->transform().setRotation(engine::LookRotation({0, 0, -1}));
    enter(v, north);
    run();
    ASSERT_EQ(targetable(v).TargetObject, north.root);
    looking->Run();
    EXPECT_NEAR(facing(v, {0, 0, 6}), 1, 1e-5);
}

using NoEnemyBaseTest = CombatFixture;

TEST_F(NoEnemyBaseTest, FriendlyUnitsWithoutAnEnemyBaseStayUntargetableForGood) {
    start("NoEnemy");
    auto group = systems<TargetingSystem>();
    Fighter u = unit("U", true, {0, 0, 0});
    Fighter e = unit("E", false, {3, 0, 0});
    group->Run();
    EXPECT_TRUE(pool<UntargetableTag>().Has(u.entity));
    EXPECT_EQ(targetable(u).TargetEntity, -1);
    u.detection->OnTriggerEnter(*e.body);
    group->Run();
    EXPECT_EQ(targetable(u).TargetEntity, -1);
}

}  // namespace
}  // namespace game::test
