// Battle set-up: the camera, board, base and placed-unit entities built from a scene, the base
// registry and the first enemy base's activation, and scenes that break the one-friendly-base,
// some-enemy-bases rule.
#include <fmt/core.h>

#include "engine/navigation/navigation.h"
#include "engine/scene/camera.h"
#include "engine/ui/widgets.h"
#include "game/battlefield/components.h"
#include "game/combat/components.h"
#include "game/combat/ecs_info_mb.h"
#include "game/combat/progress_mb.h"
#include "game/core/scripts.h"
#include "tests/game/battle_fixture.h"

namespace game::test {
namespace {

using BattleSetupTest = BattleFixture;

TEST_F(BattleSetupTest, FourBasesAreRegisteredAndOnlyTheFirstEnemyBaseIsActivated) {
    start("Battle");
    const int player = entityOf("PlayerBase");
    const int a = entityOf("EnemyBaseA"), b = entityOf("EnemyBaseB"), c = entityOf("EnemyBaseC");
    EXPECT_EQ(pool<BaseTag>().Count(), 4);
    EXPECT_EQ(state().GetPlayerBaseEntity(), player);
    EXPECT_EQ(state().EnemyBases(), (std::vector<int>{a, b, c}));  // scene order
    EXPECT_EQ(state().CurrentActiveEnemyBaseIndex(), 0);

    // The activation event was handled in the first run of the preparation group.
    EXPECT_FALSE(pool<DisabledBaseTag>().Has(a));
    EXPECT_TRUE(pool<DisabledBaseTag>().Has(b));
    EXPECT_TRUE(pool<DisabledBaseTag>().Has(c));
    EXPECT_FALSE(pool<DisabledBaseTag>().Has(player));
    EXPECT_EQ(pool<ActivateEnemyBaseEvent>().Count(), 0);
    EXPECT_TRUE(pool<BaseTag>().Has(a));  // the base outlives its event

    struct Row {
        int entity;
        float health;
        bool friendly;
        int modifier;
    };
    for (const Row& r : {Row{player, 250, true, 0}, Row{a, 300, false, 3}, Row{b, 100, false, 7},
                         Row{c, 10, false, 9}}) {
        SCOPED_TRACE(r.entity);
        const HealthComponent& h = pool<HealthComponent>().Get(r.entity);
        EXPECT_EQ(h.MaxValue, r.health);
        EXPECT_EQ(h.CurrentValue, r.health);
        EXPECT_EQ(pool<FractionComponent>().Get(r.entity).isFriendly, r.friendly);
        EXPECT_EQ(pool<GoldAddingComponent>().Get(r.entity).Modifier, r.modifier);
        EXPECT_NE(pool<Animable>().Get(r.entity).Animator, nullptr);
        const ViewComponent& v = pool<ViewComponent>().Get(r.entity);
        EXPECT_EQ(v.EntityNumber, r.entity);
        ASSERT_NE(v.EcsInfoMB, nullptr);
        EXPECT_EQ(v.EcsInfoMB->GetEntity(), r.entity);
        EXPECT_EQ(v.EcsInfoMB->Entity, r.entity);
        EXPECT_EQ(v.EcsInfoMB->GetWorld(), &world());
        // Only the player's base has its model, found below the base object.
        EXPECT_EQ(v.Model, r.friendly ? &object("PlayerBase/Body/Model") : nullptr);
        EXPECT_TRUE(logged(fmt::format("Добавили базу в BattleState: {}", r.entity)) != r.friendly);
    }

    // Only the base with squads spawns, starting with its first squad.
    EXPECT_EQ(pool<MonsterSpawner>().Count(), 1);
    ASSERT_TRUE(pool<MonsterSpawner>().Has(a));
    EXPECT_EQ(pool<MonsterSpawner>().Get(a).ActualSquad, 0);
    EXPECT_EQ(pool<MonsterSpawner>().Get(a).MonsterSpawnerInfo,
              object("EnemyBaseA").getComponent<BaseTagMB>());

    // The progress bar shows the player's base against the first enemy base.
    auto* progress = engine->scene()->findObjectOfType<ProgressMB>();
    EXPECT_EQ(progress->_ourHealthAmount->text, "250");
    EXPECT_EQ(progress->_enemyHealthAmount->text, "300");
    EXPECT_FLOAT_EQ(progress->_slider->value, 250.0f / 550.0f);
}

TEST_F(BattleSetupTest, CameraBoardAndPlacedUnits) {
    start("Battle");
    const CameraComponent& cam = pool<CameraComponent>().Get(state().CameraEntity);
    EXPECT_EQ(cam.CameraObject, &object("CameraHolder/Main Camera"));
    EXPECT_EQ(cam.HolderObject, &object("CameraHolder"));
    EXPECT_EQ(cam.CameraTransform, &object("CameraHolder/Main Camera").transform());
    EXPECT_EQ(cam.HolderTransform, &object("CameraHolder").transform());
    EXPECT_EQ(cam.Camera, object("CameraHolder/Main Camera").getComponent<engine::Camera>());
    EXPECT_EQ(cam.CameraAnimationCurve,
              &object("CameraHolder/Main Camera").getComponent<CameraMB>()->AnimationCurve);

    const ViewComponent& board = pool<ViewComponent>().Get(state().BoardEntity);
    EXPECT_EQ(board.GameObject, &object("Board"));
    EXPECT_EQ(board.Transform, &object("Board").transform());

    // The placed unit follows the fixed recipe, whatever its object says (its agent said 2).
    const int u = entityOf("PlacedUnit");
    ASSERT_GE(u, 0);
    EXPECT_TRUE(pool<UnitTag>().Has(u));
    EXPECT_EQ(pool<HealthComponent>().Get(u).MaxValue, 100);
    EXPECT_EQ(pool<HealthComponent>().Get(u).CurrentValue, 100);
    EXPECT_EQ(pool<DamageComponent>().Get(u).Value, 10);
    EXPECT_EQ(pool<LevelComponent>().Get(u).Value, 1);
    EXPECT_EQ(pool<ElementalComponent>().Get(u).CurrentType, ElementalType::Fire);
    EXPECT_FALSE(pool<FractionComponent>().Get(u).isFriendly);
    EXPECT_EQ(pool<Movable>().Get(u).NavMeshAgent->speed, 10);
    EXPECT_NE(pool<PhysicsComponent>().Get(u).Rigidbody, nullptr);
    const Targetable& t = pool<Targetable>().Get(u);
    EXPECT_EQ(t.TargetEntity, -1);
    EXPECT_TRUE(t.EntitysInDetectionZone.empty() && t.EntitysInMeleeZone.empty() &&
                t.EntitysInRangeZone.empty());
    const ViewComponent& v = pool<ViewComponent>().Get(u);
    EXPECT_EQ(v.Model, &object("PlacedUnit/Body/Look"));
    EXPECT_EQ(v.HealthBarMB, nullptr);
    EXPECT_EQ(v.EcsInfoMB->GetEntity(), u);
    for (bool has : {pool<OnBoardUnitTag>().Has(u), pool<DroppingGoldComponent>().Has(u),
                     pool<VuvovComponent>().Has(u), pool<RangeUnitComponent>().Has(u)})
        EXPECT_FALSE(has);

    // A placed unit without its parts is named and left out; the rest of the scene is built.
    EXPECT_EQ(entityOf("PlacedWithoutAgent"), -1);
    EXPECT_TRUE(
        logged("InitUnits: unit 'PlacedWithoutAgent' in scene 'Battle' has no Animator, "
               "NavMeshAgent"));
    EXPECT_EQ(pool<UnitTag>().Count(), 1);
}

TEST_F(BattleSetupTest, ScenesOutsideTheOneFriendlyBaseRule) {
    {
        SCOPED_TRACE("two friendly bases: the later one is the player's");
        start("TwoFriendly");
        EXPECT_EQ(state().GetPlayerBaseEntity(), entityOf("SecondFriendly"));
        EXPECT_NE(pool<ViewComponent>().Get(entityOf("FirstFriendly")).Model, nullptr);
        EXPECT_TRUE(
            logged("scene 'TwoFriendly' has two friendly bases, 'FirstFriendly' and "
                   "'SecondFriendly'"));
        auto* progress = engine->scene()->findObjectOfType<ProgressMB>();
        EXPECT_EQ(progress, nullptr);  // no progress bar here: a warning, not a failure
        EXPECT_FALSE(pool<DisabledBaseTag>().Has(entityOf("Enemy")));
    }
    {
        SCOPED_TRACE("no enemy base: an error naming the scene, nothing to activate");
        engine->log().clearEntries();
        start("NoEnemy");
        EXPECT_TRUE(logged("InitBase: scene 'NoEnemy' has no enemy base"));
        EXPECT_EQ(state().GetPlayerBaseEntity(), entityOf("Lonely"));
        EXPECT_EQ(state().CurrentActiveEnemyBaseIndex(), -1);
        EXPECT_FALSE(logged("ActivateNextEnemyBase"));
    }
}

}  // namespace
}  // namespace game::test
