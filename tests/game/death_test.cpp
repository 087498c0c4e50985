// Deaths: what a death does to the dying entity and to those who targeted it, the bounty and
// who gets it, deaths without gold, repeated death events, and a fallen base ending the battle.
#include "engine/content/template.h"
#include "engine/navigation/navigation.h"

#include <nlohmann/json.hpp>
#include "game/battlefield/drop_gold_event_system.h"
#include "game/combat/die_event_system.h"
#include "game/combat/reset_is_target_component_after_death.h"
#include "tests/game/combat_fixture.h"

namespace game::test {
namespace {

class DeathTest : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        // One template per element effect would be content; two marked stand-ins show which
        // effect was made.
        effects.ElementalEffects.DefaultElemental = &defaultEffect;
        effects.ElementalEffects.FireElemental = &fireEffect;
        effects.OtherEffects.DroppingGold = &coin;
        state().EffectsPool = &effects;
        group = systems<DieEventSystem, ResetIsTargetComponentAfterDeath, DropGoldEventSystem>();
    }
    void die(int entity, bool withoutGold = false) {
        pool<DieEvent>().Add(world().NewEntity()).Invoke(entity, withoutGold);
    }
    // Effect instances made so far, by name.
    int made(const std::string& name) {
        return static_cast<int>(engine->scene()->findAll(name).size());
    }
    template <class E>
    int events() {
        return world().Filter<ecs::Inc<E>>().GetEntitiesCount();
    }

    engine::Template defaultEffect{engine::Json{{"name", "DefaultEffect"}}};
    engine::Template fireEffect{engine::Json{{"name", "FireEffect"}}};
    engine::Template coin{engine::Json{{"name", "Coin"}}};
    EffectsPool effects;
    std::unique_ptr<ecs::Systems> group;
};

TEST_F(DeathTest, AKilledUnitLetsGoFallsOutOfTheFightAndIsHidden) {
    Fighter victim = unit("Victim", false, {0, 0, 5});
    Fighter hunter = unit("Hunter", true, {0, 0, -5});
    Fighter other = unit("Other", false, {3, 0, 5});
    engine::SceneObject& model = engine->scene()->createObject("Model", &victim.root->transform());
    model.setLayer("AliveUnit");
    engine::SceneObject& part = engine->scene()->createObject("Part", &model.transform());
    part.setLayer("AliveUnit");
    pool<ViewComponent>().Get(victim.entity).Model = &model;
    pool<ElementalComponent>().Get(victim.entity).CurrentType = ElementalType::Fire;

    // The victim was fighting the other side; the hunter had chosen it and lists it twice.
    Targetable& v = targetable(victim);
    v.TargetEntity = hunter.entity;
    v.TargetObject = hunter.root;
    v.EntitysInDetectionZone = {hunter.entity};
    v.EntitysInMeleeZone = {hunter.entity};
    v.EntitysInRangeZone = {hunter.entity};
    Targetable& h = targetable(hunter);
    h.TargetEntity = victim.entity;
    h.TargetObject = victim.root;
    h.EntitysInDetectionZone = {victim.entity, other.entity, victim.entity};
    h.EntitysInMeleeZone = {victim.entity};
    pool<IsTarget>().Add(victim.entity).OfEntitys = {hunter.entity};

    const int gold = state().GetPlayerGold();
    die(victim.entity);
    group->Run();

    EXPECT_TRUE(pool<DeadTag>().Has(victim.entity));
    EXPECT_EQ(v.TargetEntity, -1);
    EXPECT_EQ(v.TargetObject, nullptr);
    EXPECT_TRUE(v.EntitysInDetectionZone.empty() && v.EntitysInMeleeZone.empty() &&
                v.EntitysInRangeZone.empty());
    EXPECT_TRUE(victim.root->getComponent<engine::NavMeshAgent>()->isStopped);
    // The hunter lets go, and one listing of the dead per zone goes by the end of the run.
    EXPECT_EQ(h.TargetEntity, -1);
    EXPECT_EQ(h.TargetObject, nullptr);
    EXPECT_EQ(h.EntitysInDetectionZone, (std::vector<int>{other.entity, victim.entity}));
    EXPECT_TRUE(h.EntitysInMeleeZone.empty());
    EXPECT_FALSE(pool<IsTarget>().Has(victim.entity));
    // The dead layer: the unit and its model, not the model's parts.
    EXPECT_EQ(victim.root->layerName(), "DeadUnit");
    EXPECT_EQ(model.layerName(), "DeadUnit");
    EXPECT_EQ(part.layerName(), "AliveUnit");
    EXPECT_FALSE(victim.root->activeSelf());
    // Its element's effect where it stood, its coin, and its bounty to the player.
    ASSERT_EQ(made("FireEffect"), 1);
    EXPECT_EQ(engine->scene()->find("FireEffect")->transform().position(),
              victim.root->transform().position());
    EXPECT_EQ(made("Coin"), 1);
    EXPECT_EQ(state().GetPlayerGold(), gold + 5);
    EXPECT_EQ(events<DieEvent>() + events<DropGoldEvent>(), 0);
}

TEST_F(DeathTest, GoldGoesToTheOtherSideUnlessTheDeathIsWithoutGold) {
    struct Case {
        const char* what;
        bool friendly, withoutGold;
        int deathEvents;  // how many DieEvents arrive for the same unit
        int playerGain, enemyGain, effects;
    } cases[] = {
        {"enemy unit killed", false, false, 1, 7, 0, 1},
        {"player unit killed", true, false, 1, 0, 7, 1},
        {"touched a base, or its own blast", false, true, 1, 0, 0, 0},
        {"killed three times in one frame", false, false, 3, 7, 0, 1},
    };
    float x = -10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fighter f = unit("Dying", c.friendly, {x += 4, 0, 0});
        pool<DroppingGoldComponent>().Get(f.entity).GoldValue = 7;
        const int player = state().GetPlayerGold(), enemy = state().GetEnemyGold();
        const int effectsBefore = made("DefaultEffect"), coinsBefore = made("Coin");
        for (int i = 0; i < c.deathEvents; ++i) die(f.entity, c.withoutGold);
        group->Run();
        die(f.entity);  // a later death changes nothing either
        group->Run();
        EXPECT_EQ(state().GetPlayerGold() - player, c.playerGain);
        EXPECT_EQ(state().GetEnemyGold() - enemy, c.enemyGain);
        EXPECT_EQ(made("DefaultEffect") - effectsBefore, c.effects);
        EXPECT_EQ(made("Coin") - coinsBefore, c.effects);
        EXPECT_TRUE(pool<DeadTag>().Has(f.entity));
        EXPECT_FALSE(f.root->activeSelf());
        EXPECT_EQ(f.root->layerName(), "DeadUnit");
    }
}

TEST_F(DeathTest, AFallenBaseEndsTheBattleAndStaysInView) {
    const int enemyBase = state().GetEnemyBaseEntity();
    die(enemyBase);
    group->Run();
    EXPECT_EQ(events<WinEvent>(), 1);
    EXPECT_EQ(events<LoseEvent>(), 0);
    EXPECT_TRUE(pool<DeadTag>().Has(enemyBase));
    EXPECT_TRUE(pool<ViewComponent>().Get(enemyBase).GameObject->activeSelf());
    EXPECT_EQ(pool<ViewComponent>().Get(enemyBase).GameObject->layerName(), "DeadUnit");
}

// One battle, one result: the first base to fall decides it, and towers falling after it (in
// the same run, or later while the result is handled) raise nothing more, so a win is never
// counted, advanced and saved twice, nor a battle both won and lost.
TEST_F(DeathTest, TheFirstBaseToFallDecidesTheBattleOnce) {
    enum Base { Enemy0, Enemy1, Player };
    struct Case {
        const char* what;
        std::vector<std::vector<Base>> runs;  // the bases that die in each run
        int wins, losses;
    } cases[] = {
        {"two enemy towers in one run", {{Enemy0, Enemy1}}, 1, 0},
        {"an enemy tower, and another next run", {{Enemy0}, {Enemy1}}, 1, 0},
        {"an enemy tower, then the player's", {{Enemy0}, {Player}}, 1, 0},
        {"the player's tower, then an enemy's in the same run", {{Player, Enemy0}}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start("Battle");
        state().EffectsPool = &effects;
        group = systems<DieEventSystem, ResetIsTargetComponentAfterDeath, DropGoldEventSystem>();
        const std::vector<int>& enemies = state().EnemyBases();
        ASSERT_GE(enemies.size(), 2u);
        const int bases[] = {enemies[0], enemies[1], state().GetPlayerBaseEntity()};
        for (const auto& run : c.runs) {
            for (Base b : run) die(bases[b]);
            group->Run();
        }
        EXPECT_EQ(events<WinEvent>(), c.wins);
        EXPECT_EQ(events<LoseEvent>(), c.losses);
        for (const auto& run : c.runs)
            for (Base b : run) EXPECT_TRUE(pool<DeadTag>().Has(bases[b])) << "every fall is a death";
    }
}

// An entity with only some of the components: the steps it has no data for are skipped.
TEST_F(DeathTest, MissingComponentsSkipTheirSteps) {
    const int bare = world().NewEntity();
    pool<UnitTag>().Add(bare);
    const int stray = world().NewEntity();
    pool<UnitTag>().Add(stray);
    pool<DroppingGoldComponent>().Add(stray).GoldValue = 4;  // but no side
    const int gold = state().GetPlayerGold();
    die(bare);
    die(stray);
    die(-1);
    group->Run();
    EXPECT_TRUE(pool<DeadTag>().Has(bare));
    EXPECT_TRUE(pool<DeadTag>().Has(stray));
    EXPECT_EQ(state().GetPlayerGold(), gold);
    EXPECT_EQ(made("DefaultEffect") + made("Coin"), 0);
    EXPECT_TRUE(logged("entity " + std::to_string(stray) + " has no FractionComponent"));
    EXPECT_EQ(events<DieEvent>() + events<DropGoldEvent>(), 0);
}

}  // namespace
}  // namespace game::test
