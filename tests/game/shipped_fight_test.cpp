// A fight on the shipped content (level 1's scene, the catalogue's monsters on the shipped unit
// template): units spawned there keep only the attack zone of their kind, melee units walk up to
// each other and trade blows face to face, the Tinki shoots from behind them, the dead pay their
// bounty, and a unit reaching the enemy tower with its last health wins the level.
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/animation/animator.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/battlefield/components.h"
#include "game/combat/components.h"
#include "game/core/components.h"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"
#include "game/core/save_files.h"
#include "game/core/start_settings.h"
#include "game/core/startup.h"
#include "game/core/tutorial.h"
#include "game/hub/menu_mb.h"
#include "tests/game/shipped_battle.h"

namespace game::test {
namespace {

class ShippedFightTest : public ShippedBattleFixture {
protected:
    void SetUp() override {
        ShippedBattleFixture::SetUp();
        ASSERT_TRUE(state().FightSystems);
    }
    const MonsterStorage& kind(MonstersID::Value id) {
        for (MonsterStorage* m : state()._monsterStorage->monster)
            if (m->MonsterID == id) return *m;
        throw std::runtime_error("the shipped catalogue has no such monster");
    }
    // An enemy as its base sends it, facing the player's side.
    int enemy(MonstersID::Value id, engine::Vec3 at) {
        const MonsterStorage& m = kind(id);
        pool<MonsterSpawnEvent>().Add(world().NewEntity())
            .Invoke(at, engine::Quat(0, 0, 1, 0), false, m.Cost, 1, m.Damage, m.Health,
                    m.MoveSpeed, m.Elemental, m.MonsterID, m.VisualAndAnimations, nullptr);
        engine->frame(kDt);
        return newest();
    }
    // A player's monster bought onto the first board slot, then set down on the field at `at`
    // as a drag would: off the slot, its agent on, on the living layer.
    int friendly(MonstersID::Value id, engine::Vec3 at) {
        const MonsterStorage& m = kind(id);
        engine::Transform& slot = pool<ViewComponent>().Get(state().BoardEntity).Transform->child(0);
        pool<MonsterSpawnEvent>().Add(world().NewEntity())
            .Invoke(slot.position(), engine::Quat(1, 0, 0, 0), true, m.Cost, 1, m.Damage,
                    m.Health, m.MoveSpeed, m.Elemental, m.MonsterID, m.VisualAndAnimations, &slot);
        engine->frame(kDt);
        const int e = newest();
        engine::SceneObject& root = *pool<ViewComponent>().Get(e).GameObject;
        root.transform().detach(true);
        root.transform().setPosition(at);
        pool<Movable>().Get(e).NavMeshAgent->setEnabled(true);
        pool<OnBoardUnitTag>().Del(e);
        root.setLayer("AliveUnit");
        return e;
    }
    int newest() {
        int last = -1;
        for (ecs::Entity e : world().Filter<ecs::Inc<UnitTag, ViewComponent>>()) last = std::max(last, int(e));
        return last;
    }
    engine::Vec3 at(int e) { return pool<ViewComponent>().Get(e).Transform->position(); }
    float flat(engine::Vec3 a, engine::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

    static constexpr float kDt = 1.0f / 60;
    EcsStartup* startup = nullptr;
};

TEST_F(ShippedFightTest, MeleeMeetFaceToFaceAndTheTinkiShootsFromBehind) {
    const engine::Vec3 landing = engine->scene()->find("ForLanding")->transform().position();
    const int vuvov = friendly(MonstersID::Value::Vuvov, landing);
    const int tinki = friendly(MonstersID::Value::Tinki, landing - engine::Vec3(0, 0, 2));
    const int foe = enemy(MonstersID::Value::Vuvov, landing + engine::Vec3(0, 0, 4.5f));
    // Each keeps only its own attack zone.
    EXPECT_TRUE(pool<Targetable>().Get(vuvov).MeleeZone->activeSelf());
    EXPECT_FALSE(pool<Targetable>().Get(vuvov).RangeZone->activeSelf());
    EXPECT_TRUE(pool<Targetable>().Get(tinki).RangeZone->activeSelf());
    EXPECT_FALSE(pool<Targetable>().Get(tinki).MeleeZone->activeSelf());

    // Until the first blow lands on the enemy: both melee units stand and face each other.
    const float health = pool<HealthComponent>().Get(foe).CurrentValue;
    float t = 0;
    while (pool<HealthComponent>().Get(foe).CurrentValue == health && t < 10) {
        engine->frame(kDt);
        t += kDt;
    }
    ASSERT_LT(t, 10) << "the enemy was never hit";
    EXPECT_EQ(pool<Targetable>().Get(vuvov).TargetEntity, foe);
    EXPECT_EQ(pool<Targetable>().Get(foe).TargetEntity, vuvov);
    EXPECT_LT(flat(at(vuvov), at(foe)), 3.0f) << "melee units fight within arm's reach";
    EXPECT_GT(flat(at(vuvov), at(foe)), 0.9f) << "and do not walk into each other";
    EXPECT_TRUE(pool<IsForcedStoppedTag>().Has(vuvov));
    EXPECT_GT(flat(at(tinki), at(foe)), flat(at(vuvov), at(foe)))
        << "the Tinki stays behind the melee line";

    // Fought out: someone falls and the other side is paid.
    const int playerGold = state().GetPlayerGold();
    t = 0;
    while (!pool<DeadTag>().Has(foe) && !pool<DeadTag>().Has(vuvov) && t < 30) {
        engine->frame(kDt);
        t += kDt;
    }
    ASSERT_TRUE(pool<DeadTag>().Has(foe)) << "two against one, the enemy falls first";
    EXPECT_FALSE(pool<ViewComponent>().Get(foe).GameObject->activeSelf());
    EXPECT_GE(state().GetPlayerGold(), playerGold + kind(MonstersID::Value::Vuvov).Cost);
}

TEST_F(ShippedFightTest, AUnitThatBringsDownTheEnemyTowerWinsTheLevel) {
    const int base = state().GetEnemyBaseEntity();
    pool<HealthComponent>().Get(base).CurrentValue = 1;
    const engine::Vec3 landing = engine->scene()->find("ForLanding")->transform().position();
    const int vuvov = friendly(MonstersID::Value::Vuvov, landing);
    float t = 0;
    while (state().FightSystems && t < 30) {
        engine->frame(kDt);
        t += kDt;
    }
    ASSERT_FALSE(state().FightSystems) << "the tower never fell";
    EXPECT_TRUE(pool<DeadTag>().Has(base));
    EXPECT_TRUE(pool<DeadTag>().Has(vuvov));
    EXPECT_TRUE(logged("Ты победил, умничка"));
    EXPECT_EQ(ReadSaveJson(file("Settings.Save"))["Level"], 2);
    EXPECT_EQ(ReadSaveJson(file("Settings.Save"))["SceneNumber"], 2);
    EXPECT_TRUE(logged("\"levelId\":\"Level_1\",\"result\":\"win\""));
}

}  // namespace
}  // namespace game::test
