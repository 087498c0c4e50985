// Damage: every worked example of the pipeline in one table (level multipliers, element
// dividers, rounding to even, shields, the 0 for a large level gap), hits on bases, the attack
// operations of the clips, the abilities a hit sets off, deaths, and the events that are dropped.
#include "game/combat/damaging_event_system.h"
#include "game/combat/elemental.h"
#include "game/combat/progress_mb.h"
#include "tests/game/combat_fixture.h"

namespace game::test {
namespace {

// Feeds hits into the world as DamagingEvent entities, runs the damage system once, and compares
// the health, shields and follow-up events it leaves behind. A test sets component values on its
// fighters first, queues hits with hit(), calls group->Run(), then reads the pools, deaths() and
// events(). Two plain tests check the static formulas without a world. World state carries over
// between runs inside one test, so a test that runs several rounds must account for leftover
// health, shields and DieEvents.
class DamageTest : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        // Only the damage system is in the group, so the DieEvents and ability events it raises
        // stay in the world after Run for the tests to read. For the same reason a unit whose
        // death is reported gets no DeadTag here and can go on hitting.
        group = systems<DamagingEventSystem>();
    }
    // Each hit gets an entity of its own, so several can wait for the same Run, even with the same
    // victim and attacker. The value can be left out for hits on bases, where the attacker's level
    // sets the damage.
    void hit(int victim, int attacker, float value = 0) {
        pool<DamagingEvent>().Add(world().NewEntity()).Invoke(victim, attacker, value);
    }
    // Pairs of dying entity and WithoutGold, so true means that nobody is paid. Repeated deaths
    // are kept, and the tests compare the list in filter order, which makes them sensitive to the
    // order in which DieEvents are raised.
    std::vector<std::pair<int, bool>> deaths() {
        std::vector<std::pair<int, bool>> out;
        for (ecs::Entity e : world().Filter<ecs::Inc<DieEvent>>())
            out.emplace_back(pool<DieEvent>().Get(e).DyingEntity,
                             pool<DieEvent>().Get(e).WithoutGold);
        return out;
    }
    template <class E>
    int events() {
        return world().Filter<ecs::Inc<E>>().GetEntitiesCount();
    }
    std::unique_ptr<ecs::Systems> group;
};

TEST(DamageRules, RoundingToEvenAndTheLevelMultiplier) {
    // Ties go to the even neighbour in both directions: 2.5 and 1.5 both give 2, and -2.5 gives
    // -2. Values that are not ties, such as 9.375 or -0.7, go to the nearest whole number.
    for (auto [raw, rounded] : {std::pair{2.5f, 2.0f},
                                {3.5f, 4.0f},
                                {-2.5f, -2.0f},
                                {0.5f, 0.0f},
                                {1.5f, 2.0f},
                                {9.375f, 9.0f},
                                {2.49f, 2.0f},
                                {-0.7f, -1.0f}})
        EXPECT_EQ(DamagingEventSystem::RoundHalfToEven(raw), rounded) << raw;
    struct Case {
        int victim, attacker;
        float multiplier;
    };
    // The victim's level comes first. Each level the attacker is ahead adds 0.5, so 4 against 1
    // gives 1 + 3 * 0.5 = 2.5; each level behind takes off 0.25, so 1 against 5 gives 0 and 1
    // against 6 goes negative. The function does not clamp; the full pipeline has to keep a
    // negative result from healing.
    for (const Case& c : {Case{1, 1, 1}, Case{1, 2, 1.5f}, Case{1, 4, 2.5f}, Case{2, 1, 0.75f},
                          Case{5, 1, 0}, Case{6, 1, -0.25f}})
        EXPECT_EQ(DamagingEventSystem::CalculateLevelingMultiply(c.victim, c.attacker),
                  c.multiplier)
            << c.victim << " hit by " << c.attacker;
    EXPECT_EQ(DamagingEventSystem::CalculateDamageToBase(1), 1);
    EXPECT_EQ(DamagingEventSystem::CalculateDamageToBase(4), 8);
}

TEST(DamageRules, ElementDividers) {
    using E = ElementalType;
    // Gives the meaning of both the rows and the columns of the table below, so a change of order
    // here needs the same change in both directions there.
    const E order[] = {E::Default, E::Earth, E::Air, E::Darkness, E::Fire, E::Water};
    // Rows are the attacker's element, columns the defender's. The damage is divided by these
    // numbers, so 2 halves a hit and 0.5 doubles it.
    const float table[6][6] = {
        {1, 1, 1, 1, 1, 1},       {1, 2, 0.5f, 0.5f, 1, 1},
        {1, 0.5f, 2, 0.5f, 1, 1}, {1, 0.5f, 0.5f, 2, 0.5f, 0.5f},
        {1, 1, 1, 0.5f, 2, 0.5f}, {1, 1, 1, 0.5f, 0.5f, 2},
    };
    for (int a = 0; a < 6; ++a)
        for (int d = 0; d < 6; ++d)
            EXPECT_EQ(Elemental::GetDamageDivider(order[a], order[d]), table[a][d])
                << static_cast<int>(order[a]) << " on " << static_cast<int>(order[d]);
    // Values outside the enum fall back to the neutral divider 1, which also keeps the division
    // away from zero.
    EXPECT_EQ(Elemental::GetDamageDivider(static_cast<E>(9), E::Earth), 1);
    EXPECT_EQ(Elemental::GetEarthDivider(static_cast<E>(-1)), 1);
}

// Each row sends one hit through the whole calculation: value times level multiplier, divided by
// the element divider, then rounded. The first row is 30 * 1.5 / 0.5 = 90, leaving 10 of 100
// health; the second is 25 * 0.75 / 2 = 9.375, rounded to 9, leaving 91. In the shield rows the
// victim's element plays no part: water would double on fire, yet 10 against the shield counts as
// 5.
TEST_F(DamageTest, EveryWorkedExample) {
    using E = ElementalType;
    struct Case {
        const char* name;
        E attackerElement;
        int attackerLevel;
        float value;
        E victimElement;
        int victimLevel;
        float shield;  // 0: none
        float health;
        float healthAfter, shieldAfter;
        bool dies;
    };
    const Case cases[] = {
        {"fire L2 on water L1", E::Fire, 2, 30, E::Water, 1, 0, 100, 10, 0, false},
        {"earth L1 on earth L2: 9.375", E::Earth, 1, 25, E::Earth, 2, 0, 100, 91, 0, false},
        {"2.5 rounds to 2", E::Earth, 1, 5, E::Earth, 1, 0, 100, 98, 0, false},
        {"3.5 rounds to 4", E::Earth, 1, 7, E::Earth, 1, 0, 100, 96, 0, false},
        {"darkness doubles on fire", E::Darkness, 1, 10, E::Fire, 1, 0, 100, 80, 0, false},
        {"four levels below: multiplier 0", E::Default, 1, 50, E::Default, 5, 0, 100, 100, 0,
         false},
        {"five levels below never heals", E::Default, 1, 50, E::Default, 6, 0, 100, 100, 0, false},
        {"shield takes it all, excess lost", E::Default, 1, 25, E::Default, 1, 10, 100, 100, 0,
         false},
        {"fire doubles on a shield", E::Fire, 1, 4, E::Earth, 1, 10, 100, 100, 2, false},
        {"water halves on a shield", E::Water, 1, 10, E::Fire, 1, 10, 100, 100, 5, false},
        {"health 5 hit for 8", E::Default, 1, 8, E::Default, 1, 0, 5, 0, 0, true},
    };
    float x = -15;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fighter attacker = unit("Attacker", true, {x, 0, -5});
        Fighter victim = unit("Victim", false, {x, 0, 5});
        // Every row makes a new pair in its own column, because the fighters of earlier rows stay
        // in the world.
        x += 3;
        pool<ElementalComponent>().Get(attacker.entity).CurrentType = c.attackerElement;
        pool<LevelComponent>().Get(attacker.entity).Value = c.attackerLevel;
        pool<ElementalComponent>().Get(victim.entity).CurrentType = c.victimElement;
        pool<LevelComponent>().Get(victim.entity).Value = c.victimLevel;
        pool<HealthComponent>().Get(victim.entity).CurrentValue = c.health;
        // An unshielded victim has no protection component at all, which is a different case from
        // a shield that has run down to 0.
        if (c.shield > 0)
            pool<BableProtectionComponent>().Add(victim.entity).ProtectionValue = c.shield;
        hit(victim.entity, attacker.entity, c.value);
        group->Run();
        // Exact comparison works because damage is rounded to whole numbers before it is
        // subtracted.
        EXPECT_EQ(pool<HealthComponent>().Get(victim.entity).CurrentValue, c.healthAfter);
        if (c.shield > 0) {
            EXPECT_EQ(pool<BableProtectionComponent>().Get(victim.entity).ProtectionValue,
                      c.shieldAfter);
        }
        const auto died = deaths();
        EXPECT_EQ(died.size(), c.dies ? 1u : 0u);
        // Nothing in this group consumes DieEvents, so one left here would be counted as a death
        // in the next row.
        for (ecs::Entity e : world().Filter<ecs::Inc<DieEvent>>()) world().DelEntity(e);
        // The hit is used up in every row, including those where the damage comes to 0.
        EXPECT_EQ(events<DamagingEvent>(), 0);
    }
}

// The first hit takes the shield from 10 to 0 and its remaining 15 is lost. The component stays on
// the unit, so the second hit must look at its value and not just its presence: 100 - 25 = 75.
TEST_F(DamageTest, ShieldAtZeroLetsTheNextHitThrough) {
    Fighter attacker = unit("Attacker", true, {0, 0, -5});
    Fighter victim = unit("Victim", false, {0, 0, 5});
    pool<BableProtectionComponent>().Add(victim.entity).ProtectionValue = 10;
    hit(victim.entity, attacker.entity, 25);
    group->Run();
    hit(victim.entity, attacker.entity, 25);
    group->Run();
    EXPECT_EQ(pool<BableProtectionComponent>().Get(victim.entity).ProtectionValue, 0);
    EXPECT_EQ(pool<HealthComponent>().Get(victim.entity).CurrentValue, 75);
}

TEST_F(DamageTest, AUnitTouchingABaseCostsItItsLevelAndDiesWithoutGold) {
    const int enemyBase = state().GetEnemyBaseEntity();
    const int playerBase = state().GetPlayerBaseEntity();
    pool<HealthComponent>().Get(enemyBase).CurrentValue = 10;
    pool<HealthComponent>().Get(playerBase).CurrentValue = 30;
    Fighter u = unit("U", true, {0, 0, 20});
    pool<LevelComponent>().Get(u.entity).Value = 3;
    hit(enemyBase, u.entity);  // the base zone gives no amount
    group->Run();
    // A level 3 unit costs the base 4, between the 1 of level 1 and the 8 of level 4, hence 10 - 4
    // = 6.
    EXPECT_EQ(pool<HealthComponent>().Get(enemyBase).CurrentValue, 6);
    EXPECT_EQ(deaths(), (std::vector<std::pair<int, bool>>{{u.entity, true}}));
    auto* progress = engine->scene()->findObjectOfType<ProgressMB>();
    ASSERT_NE(progress, nullptr);
    // The bar shows the player's share of the health of both bases: 30 / (30 + 6).
    EXPECT_FLOAT_EQ(progress->_currentAmonut, 30.0f / 36.0f);

    // Less health left than the hit: down to 0, and the base's own death follows.
    for (ecs::Entity e : world().Filter<ecs::Inc<DieEvent>>()) world().DelEntity(e);
    pool<HealthComponent>().Get(enemyBase).CurrentValue = 3;
    pool<DamageComponent>().Get(u.entity).Value = 500;  // plays no part on a base
    hit(enemyBase, u.entity, 500);
    group->Run();
    EXPECT_EQ(pool<HealthComponent>().Get(enemyBase).CurrentValue, 0);
    // The order matters: the unit's own death is raised before that of the base. Only the unit's
    // is without gold.
    EXPECT_EQ(deaths(), (std::vector<std::pair<int, bool>>{{u.entity, true}, {enemyBase, false}}));
}

TEST_F(DamageTest, AttackOperationsOfTheClips) {
    Fighter attacker = unit("Attacker", true, {0, 0, -5});
    pool<DamageComponent>().Get(attacker.entity).Value = 12;
    Fighter a = unit("A", false, {-4, 0, 5});
    Fighter b = unit("B", false, {4, 0, 5});
    auto& melee = targetable(attacker).EntitysInMeleeZone;
    // A is listed twice on purpose: the melee operation makes one event per listing and does not
    // remove duplicates.
    melee = {a.entity, b.entity, a.entity};
    attacker.root->getComponent<EcsInfoMB>()->OnAnimationEvent("DealMeleeDamage");
    std::vector<std::tuple<int, int, float>> made;
    for (ecs::Entity e : world().Filter<ecs::Inc<DamagingEvent>>()) {
        const DamagingEvent& d = pool<DamagingEvent>().Get(e);
        made.emplace_back(d.UndergoEntity, d.DamagingEntity, d.DamageValue);
    }
    using T = std::tuple<int, int, float>;
    EXPECT_EQ(made,
              (std::vector<T>{T{a.entity, attacker.entity, 12}, T{b.entity, attacker.entity, 12},
                              T{a.entity, attacker.entity, 12}}));
    group->Run();  // three independent computations
    // A took two hits of 12 and B one, so 100 - 24 = 76 and 100 - 12 = 88.
    EXPECT_EQ(pool<HealthComponent>().Get(a.entity).CurrentValue, 76);
    EXPECT_EQ(pool<HealthComponent>().Get(b.entity).CurrentValue, 88);

    // Hit-scan: the target only; with no target the event is discarded.
    targetable(attacker).TargetEntity = b.entity;
    targetable(attacker).TargetObject = b.root;
    attacker.root->getComponent<EcsInfoMB>()->OnAnimationEvent("DealHitscanDamage");
    targetable(attacker).TargetEntity = -1;
    targetable(attacker).TargetObject = nullptr;
    attacker.root->getComponent<EcsInfoMB>()->DealHitscanDamage();
    // The shot without a target still makes an event; it is the damage system that drops it during
    // Run. B then loses 12 once, from 88 to 76.
    EXPECT_EQ(events<DamagingEvent>(), 2);
    group->Run();
    EXPECT_EQ(pool<HealthComponent>().Get(b.entity).CurrentValue, 76);
    EXPECT_EQ(events<DamagingEvent>(), 0);

    // A hit-scan shot at a base is a base hit: the attacker dies without gold.
    targetable(attacker).TargetEntity = state().GetEnemyBaseEntity();
    // TargetObject is still null from the step above, so the target's entity number alone is
    // enough for the shot.
    attacker.root->getComponent<EcsInfoMB>()->DealHitscanDamage();
    group->Run();
    EXPECT_EQ(deaths(), (std::vector<std::pair<int, bool>>{{attacker.entity, true}}));
}

TEST_F(DamageTest, SparkyAndTinkiHitsSetOffTheirAbilitiesShieldOrNot) {
    Fighter sparky = unit("Sparky", true, {-4, 0, -5});
    pool<SparkyComponent>().Add(sparky.entity);
    Fighter tinki = unit("Tinki", true, {4, 0, -5});
    pool<TinkiComponent>().Add(tinki.entity);
    Fighter victim = unit("Victim", false, {0, 0, 5});
    // Large enough to absorb both hits, so the abilities must be set off by the hit itself and not
    // by lost health.
    pool<BableProtectionComponent>().Add(victim.entity).ProtectionValue = 100;
    hit(victim.entity, sparky.entity, 10);
    hit(victim.entity, tinki.entity, 10);
    hit(state().GetEnemyBaseEntity(), sparky.entity);  // never on a base
    group->Run();
    // Sparky hit twice but only the hit on the unit counts. These are assertions that stop the
    // test, since the loops below would check nothing if no event existed.
    ASSERT_EQ(events<CreateSparkyExplosionEvent>(), 1);
    ASSERT_EQ(events<CreateTinkiThunderboltEvent>(), 1);
    for (ecs::Entity e : world().Filter<ecs::Inc<CreateTinkiThunderboltEvent>>()) {
        EXPECT_EQ(pool<CreateTinkiThunderboltEvent>().Get(e).TinkiEntity, tinki.entity);
        EXPECT_EQ(pool<CreateTinkiThunderboltEvent>().Get(e).TargetEntity, victim.entity);
    }
    for (ecs::Entity e : world().Filter<ecs::Inc<CreateSparkyExplosionEvent>>())
        EXPECT_EQ(pool<CreateSparkyExplosionEvent>().Get(e).SparkyEntity, sparky.entity);
}

TEST_F(DamageTest, DeathsByExplosionsAndRepeatedHits) {
    Fighter sparky = unit("Sparky", true, {0, 0, -5});
    Fighter other = unit("Other", false, {0, 0, 5});
    // An explosion entity: level and element of its Sparky, the Sparky as owner.
    const int blast = world().NewEntity();
    pool<ExplosionComponent>().Add(blast).OwnerEntity = sparky.entity;
    pool<LevelComponent>().Add(blast).Value = 1;
    pool<ElementalComponent>().Add(blast);
    hit(sparky.entity, blast, 500);  // its own blast: no gold
    hit(other.entity, blast, 500);   // someone else: gold
    // The system does not filter repeated deaths; paying the bounty only once is left to the
    // handling of DieEvent, which death_test.cpp covers.
    hit(other.entity, blast, 500);   // already at 0: another DieEvent, nothing subtracted
    group->Run();
    EXPECT_EQ(deaths(), (std::vector<std::pair<int, bool>>{
                            {sparky.entity, true}, {other.entity, false}, {other.entity, false}}));
    // The hit of 500 stops at 0 and does not leave negative health.
    EXPECT_EQ(pool<HealthComponent>().Get(other.entity).CurrentValue, 0);
    EXPECT_EQ(events<CreateSparkyExplosionEvent>(), 0) << "blasts do not chain";
}

TEST_F(DamageTest, EventsWithoutAVictimOrOnTheDeadAreDropped) {
    Fighter attacker = unit("Attacker", true, {0, 0, -5});
    Fighter dead = unit("Dead", false, {0, 0, 5});
    // Set by hand, as no system in this group marks the dead.
    pool<DeadTag>().Add(dead.entity);
    const int stray = world().NewEntity();
    // A level alone does not make an entity a valid victim; without a unit or base tag the hit is
    // logged and dropped.
    pool<LevelComponent>().Add(stray).Value = 1;  // neither unit nor base
    hit(-1, attacker.entity, 10);
    hit(dead.entity, -1, 10);
    hit(dead.entity, attacker.entity, 10);
    hit(stray, attacker.entity, 10);
    group->Run();
    // Dropped hits are removed as well, so they cannot come back in a later run.
    EXPECT_EQ(events<DamagingEvent>(), 0);
    EXPECT_TRUE(deaths().empty());
    EXPECT_EQ(pool<HealthComponent>().Get(dead.entity).CurrentValue, 100);
    EXPECT_TRUE(logged("Error with «" + std::to_string(stray) +
                       "» entity. It's don't have «BaseTag» or «UnitTag»"));
}

}  // namespace
}  // namespace game::test
