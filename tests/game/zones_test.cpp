// Sensing zones: which reports a zone accepts, the order and doubles of its lists, dead bodies per
// zone, the base's contact events, the failure lines, and the real physics step feeding them.
#include "engine/physics/physics.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"
#include "game/battlefield/components.h"
#include "game/combat/components.h"
#include "game/core/startup.h"
#include "tests/game/combat_fixture.h"

namespace game::test {
namespace {

using ZonesTest = CombatFixture;

// Far apart, so that the physics step of a frame reports nothing between them.
engine::Vec3 Spot(int i) {
    return {100.0f * static_cast<float>(i), 0, 200};
}

TEST_F(ZonesTest, AcceptsOnlyBodiesOfTheOtherSide) {
    struct Case {
        const char* name;
        const char* ownerTag;  // the detecting unit's tag
        const char* bodyTag;
        bool trigger;  // the reported collider is a trigger (another zone)
        bool listed;
    };
    const Case cases[] = {
        {"friendly owner, enemy body", "Friendly", "Enemy", false, true},
        {"enemy owner, friendly body", "Enemy", "Friendly", false, true},
        {"untagged owner, enemy body", "Untagged", "Enemy", false, true},
        {"untagged owner, friendly body", "Untagged", "Friendly", false, false},
        {"friendly owner, friendly body", "Friendly", "Friendly", false, false},
        {"enemy owner, enemy body", "Enemy", "Enemy", false, false},
        {"friendly owner, enemy zone volume", "Friendly", "Enemy", true, false},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fighter owner = unit("Owner", true, Spot(i++), c.ownerTag);
        Fighter other = unit("Other", false, Spot(i++), c.bodyTag);
        other.body->setTrigger(c.trigger);
        owner.detection->OnTriggerEnter(*other.body);
        owner.melee->OnTriggerEnter(*other.body);
        owner.range->OnTriggerEnter(*other.body);
        const std::vector<int> want =
            c.listed ? std::vector<int>{other.entity} : std::vector<int>{};
        EXPECT_EQ(targetable(owner).EntitysInDetectionZone, want);
        EXPECT_EQ(targetable(owner).EntitysInMeleeZone, want);
        EXPECT_EQ(targetable(owner).EntitysInRangeZone, want);
    }
}

TEST_F(ZonesTest, ListsKeepEntryOrderAndDoublesAndLoseFirstEqualEntries) {
    Fighter owner = unit("Owner", true, Spot(0));
    Fighter e1 = unit("E1", false, Spot(1));
    Fighter e2 = unit("E2", false, Spot(2));
    for (ZoneMB* z : std::initializer_list<ZoneMB*>{owner.detection, owner.melee, owner.range}) {
        SCOPED_TRACE(z->typeName());
        auto list = [&]() -> std::vector<int>& {
            Targetable& t = targetable(owner);
            if (z == owner.detection) return t.EntitysInDetectionZone;
            if (z == owner.melee) return t.EntitysInMeleeZone;
            return t.EntitysInRangeZone;
        };
        z->OnTriggerEnter(*e1.body);
        z->OnTriggerEnter(*e2.body);
        z->OnTriggerEnter(*e2.body);  // a second body collider of the same unit
        EXPECT_EQ(list(), (std::vector<int>{e1.entity, e2.entity, e2.entity}));
        z->OnTriggerExit(*e1.body);
        EXPECT_EQ(list(), (std::vector<int>{e2.entity, e2.entity}));
        z->OnTriggerExit(*e2.body);
        EXPECT_EQ(list(), (std::vector<int>{e2.entity}));
        z->OnTriggerExit(*e1.body);  // no entry left for it: nothing happens
        EXPECT_EQ(list(), (std::vector<int>{e2.entity}));
    }
}

TEST_F(ZonesTest, DeadBodiesAreListedByTheAttackZonesOnly) {
    Fighter owner = unit("Owner", false, Spot(0));
    Fighter dead = unit("Dead", true, Spot(1));
    pool<DeadTag>().Add(dead.entity);
    owner.detection->OnTriggerEnter(*dead.body);
    owner.melee->OnTriggerEnter(*dead.body);
    owner.range->OnTriggerEnter(*dead.body);
    EXPECT_TRUE(targetable(owner).EntitysInDetectionZone.empty());
    EXPECT_EQ(targetable(owner).EntitysInMeleeZone, std::vector<int>{dead.entity});
    EXPECT_EQ(targetable(owner).EntitysInRangeZone, std::vector<int>{dead.entity});
    // Leaving has no dead test in any zone.
    pool<DeadTag>().Del(dead.entity);
    owner.detection->OnTriggerEnter(*dead.body);
    pool<DeadTag>().Add(dead.entity);
    owner.detection->OnTriggerExit(*dead.body);
    EXPECT_TRUE(targetable(owner).EntitysInDetectionZone.empty());
}

TEST_F(ZonesTest, BaseContactRaisesOneDamagingEventPerEnteringReport) {
    const int playerBase = state().GetPlayerBaseEntity();
    engine::SceneObject& baseObject = *pool<ViewComponent>().Get(playerBase).GameObject;
    engine::SceneObject& zoneObject =
        engine->scene()->createObject("DamageZone", &baseObject.transform());
    zoneObject.addComponent<engine::BoxCollider>().setTrigger(true);
    auto& baseZone = zoneObject.addComponent<BaseDamagingZoneMB>();
    baseObject.setTag("Friendly");

    Fighter enemy = unit("Enemy", false, Spot(1));
    Fighter friendly = unit("Friendly", true, Spot(2));
    baseZone.OnTriggerEnter(*friendly.body);  // its own side: ignored
    baseZone.OnTriggerEnter(*enemy.body);
    baseZone.OnTriggerEnter(*enemy.body);
    baseZone.OnTriggerExit(*enemy.body);  // leaving yields nothing
    std::vector<std::tuple<int, int, float>> events;
    for (ecs::Entity e : world().Filter<ecs::Inc<DamagingEvent>>()) {
        const DamagingEvent& d = pool<DamagingEvent>().Get(e);
        events.emplace_back(d.UndergoEntity, d.DamagingEntity, d.DamageValue);
    }
    const std::tuple<int, int, float> hit{playerBase, enemy.entity, 0.0f};
    EXPECT_EQ(events, (std::vector<std::tuple<int, int, float>>{hit, hit}));
    EXPECT_TRUE(baseZone._isHashed);
}

TEST_F(ZonesTest, UnlinkedBodiesAndOwnersAreErrorsThatChangeNothing) {
    Fighter owner = unit("Owner", true, Spot(0));
    // A tagged body whose object has no EcsInfoMB.
    engine::SceneObject& stray = engine->scene()->createObject("Stray");
    stray.setTag("Enemy");
    stray.transform().setPosition(Spot(1));
    auto& strayBody = stray.addComponent<engine::CapsuleCollider>();
    owner.detection->OnTriggerEnter(strayBody);
    owner.melee->OnTriggerEnter(strayBody);
    EXPECT_TRUE(targetable(owner).EntitysInDetectionZone.empty());
    EXPECT_TRUE(targetable(owner).EntitysInMeleeZone.empty());
    EXPECT_TRUE(logged("collider object 'Stray' carries no EcsInfoMB"));

    // An owner whose EcsInfoMB never got its entity.
    engine::SceneObject& unlinked = engine->scene()->createObject("Unlinked");
    unlinked.transform().setPosition(Spot(2));
    unlinked.addComponent<EcsInfoMB>();
    auto& zoneOfUnlinked = zone<MeleeZoneMB>(unlinked, "MeleeZone", 1);
    Fighter enemy = unit("Enemy", false, Spot(3));
    zoneOfUnlinked.OnTriggerEnter(*enemy.body);
    EXPECT_FALSE(zoneOfUnlinked._isHashed);
    EXPECT_TRUE(logged("MeleeZoneMB on 'MeleeZone': the EcsInfoMB of 'Unlinked' was never given"));
}

// The physics step reports bodies, not zones: two units whose zones overlap list nothing until a
// body is inside a zone, then the body is listed in each zone it is in.
TEST_F(ZonesTest, PhysicsStepReportsBodiesInsideZones) {
    Fighter a = unit("A", true, {0, 0, 100});
    Fighter b = unit("B", false, {0, 0, 112});  // detection volumes (radius 8) overlap
    engine->frame(0.02f);
    engine->frame(0.02f);
    EXPECT_TRUE(targetable(a).EntitysInDetectionZone.empty());
    EXPECT_TRUE(targetable(b).EntitysInDetectionZone.empty());

    b.root->transform().setPosition({0, 0, 105});  // body inside both detection zones
    engine->frame(0.02f);
    EXPECT_EQ(targetable(a).EntitysInDetectionZone, std::vector<int>{b.entity});
    EXPECT_EQ(targetable(b).EntitysInDetectionZone, std::vector<int>{a.entity});
    EXPECT_EQ(targetable(a).EntitysInRangeZone, std::vector<int>{b.entity});
    EXPECT_TRUE(targetable(a).EntitysInMeleeZone.empty());

    b.root->transform().setPosition({0, 0, 130});
    engine->frame(0.02f);
    EXPECT_TRUE(targetable(a).EntitysInDetectionZone.empty());
    EXPECT_TRUE(targetable(a).EntitysInRangeZone.empty());
}

// The shipped unit template: its three volumes carry their zone scripts, so spawning finds the
// attack zones and keeps only the one the monster fights with.
TEST_F(GameFixture, ShippedTemplateSpawnsWithOneActiveAttackZone) {
    MakeEngine(MERGEFRONT_CONTENT_DIR);
    ASSERT_TRUE(engine->loadSceneNow("Level_01"));
    engine->frame(1.0f / 60);
    auto* startup = engine->scene()->findObjectOfType<EcsStartup>();
    ASSERT_NE(startup, nullptr);
    ecs::World& world = *startup->world();
    GameState& state = *startup->state();
    ASSERT_TRUE(state.PreparedSystems);  // a new player's first battle
    struct Case {
        MonstersID::Value id;
        bool ranged;
    };
    for (const Case c :
         {Case{MonstersID::Value::Vuvov, false}, Case{MonstersID::Value::Tinki, true}}) {
        SCOPED_TRACE(MonsterName(c.id));
        MonsterStorage* card = nullptr;
        for (MonsterStorage* m : state._monsterStorage->monster)
            if (m->MonsterID == c.id) card = m;
        ASSERT_NE(card, nullptr);
        world.GetPool<MonsterSpawnEvent>()
            .Add(world.NewEntity())
            .Invoke({0, 0, 0}, engine::Quat(1, 0, 0, 0), false, card->Cost, 1, card->Damage,
                    card->Health, card->MoveSpeed, card->Elemental, c.id, card->VisualAndAnimations,
                    nullptr);
        engine->frame(1.0f / 60);
        int unit = -1;
        for (ecs::Entity e : world.Filter<ecs::Inc<UnitTag, Targetable>>())
            if ((world.GetPool<TinkiComponent>().Has(e)) == c.ranged) unit = e;
        ASSERT_GE(unit, 0);
        const Targetable& t = world.GetPool<Targetable>().Get(unit);
        ASSERT_NE(t.MeleeZone, nullptr);
        ASSERT_NE(t.RangeZone, nullptr);
        EXPECT_EQ(t.MeleeZone->activeSelf(), !c.ranged);
        EXPECT_EQ(t.RangeZone->activeSelf(), c.ranged);
        EXPECT_NE(t.MeleeZone->getComponent<MeleeZoneMB>(), nullptr);
        EXPECT_NE(t.RangeZone->getComponent<RangeZoneMB>(), nullptr);
        auto& root = *world.GetPool<ViewComponent>().Get(unit).GameObject;
        EXPECT_NE(root.getComponentInChildren<DetectionZoneMB>(), nullptr);
    }
}

}  // namespace
}  // namespace game::test
