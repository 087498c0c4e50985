// Monster spawning: the unit entity and scene object built from a MonsterSpawnEvent, friendly and
// enemy, at levels 1 and 3, each kind's components and attack zones, several events in a frame,
// the tutorial's spawn count, and events that cannot make a monster.
#include <fmt/core.h>

#include "engine/animation/animator.h"
#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "engine/navigation/navigation.h"
#include "game/battlefield/components.h"
#include "game/combat/components.h"
#include "game/combat/ecs_info_mb.h"
#include "game/combat/healthbar_mb.h"
#include "game/core/scripts.h"
#include "tests/game/battle_fixture.h"

namespace game::test {
namespace {

// Checks what one engine frame makes of spawn events: entity, components, scene object and health
// bar, or, for an event that must be refused, an error and an unchanged world. Tests queue events
// with raise, run a frame so that they are handled, then read the outcome through monsters or
// spawnOne. All of them share one started battle scene per test, and the looping tests delete the
// monsters of the previous case first, because spawnOne expects to find exactly one. The
// tutorial's stage and count are static, so the test that uses them sets them itself before the
// frame that spawns.
class SpawnTest : public BattleFixture {
protected:
    // The base fixture has to be set up before start loads the battle scene whose board slots the
    // tests look up.
    void SetUp() override {
        BattleFixture::SetUp();
        start("Battle");
    }
    // Raises one event the way the buy panel (friendly, onto a slot) or an enemy base does.
    void raise(MonstersID::Value id, bool friendly, int level, engine::Transform* slot = nullptr,
               int visualLevels = 4) {
        // The event sits on an entity of its own and nothing is spawned here: the caller must run
        // a frame. Several calls before one frame therefore queue several events.
        const int e = world().NewEntity();
        // Without a slot the monster is asked for at (4, 0, 20), the point the enemy branch of the
        // first test compares with. A friendly event raised without a slot also gets this
        // position, and is refused for lacking the slot.
        const engine::Vec3 at = slot ? slot->position() : engine::Vec3(4, 0, 20);
        // Base values are cost 5, damage 10, health 100 and speed 3.5. The expected numbers in the
        // tests are these, scaled by level.
        pool<MonsterSpawnEvent>().Add(e).Invoke(
            at, engine::QuatFromEuler({0, 90, 0}), friendly, 5, level, 10, 100, 3.5f,
            ElementalType::Water, id, visuals(id == MonstersID::Value::Tinki, visualLevels), slot);
    }
    // Units with an empty VisualAndAnimations list are passed over, so other entities carrying the
    // unit and level components do not count as spawned monsters. The view is read without a Has
    // check, so every entity the filter yields must have a ViewComponent.
    std::vector<int> monsters() {
        std::vector<int> out;
        for (ecs::Entity e : world().Filter<ecs::Inc<UnitTag, LevelComponent>>())
            if (!pool<ViewComponent>().Get(e).VisualAndAnimations.empty()) out.push_back(e);
        return out;
    }
    // Friendly monsters always go onto Slot0. Returns -1 when nothing was spawned, so callers
    // assert on the result before using it as an entity.
    int spawnOne(MonstersID::Value id, bool friendly, int level) {
        raise(id, friendly, level, friendly ? &object("Board/Slot0").transform() : nullptr);
        engine->frame(1.0f / 60);
        auto all = monsters();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? -1 : all.front();
    }
};

TEST_F(SpawnTest, FriendlyAndEnemyMonstersAtLevelsOneAndThree) {
    // At level 1 the event's values come through unchanged; at level 3 they are four times as
    // large: health 100 to 400, damage 10 to 40, bounty 5 to 20.
    struct Case {
        bool friendly;
        int level;
        float health, damage;
        int bounty;
    };
    for (const Case& c : {Case{true, 1, 100, 10, 5}, Case{false, 3, 400, 40, 20}}) {
        SCOPED_TRACE(c.friendly ? "friendly level 1" : "enemy level 3");
        // Clears the previous case's monster, otherwise spawnOne would count two.
        for (int e : monsters()) world().DelEntity(e);
        const int m = spawnOne(MonstersID::Value::Vuvov, c.friendly, c.level);
        ASSERT_GE(m, 0);
        EXPECT_EQ(pool<HealthComponent>().Get(m).MaxValue, c.health);
        EXPECT_EQ(pool<HealthComponent>().Get(m).CurrentValue, c.health);
        EXPECT_EQ(pool<DamageComponent>().Get(m).Value, c.damage);
        EXPECT_EQ(pool<DroppingGoldComponent>().Get(m).GoldValue, c.bounty);
        EXPECT_EQ(pool<LevelComponent>().Get(m).Value, c.level);
        EXPECT_EQ(pool<ElementalComponent>().Get(m).CurrentType, ElementalType::Water);
        EXPECT_EQ(pool<FractionComponent>().Get(m).isFriendly, c.friendly);
        EXPECT_EQ(pool<OnBoardUnitTag>().Has(m), c.friendly);

        // The entity and its scene object must point at each other: the view holds the entity's
        // number, and the info component on the object returns the same entity.
        const ViewComponent& v = pool<ViewComponent>().Get(m);
        engine::SceneObject& root = *v.GameObject;
        EXPECT_EQ(v.EntityNumber, m);
        EXPECT_EQ(v.Transform, &root.transform());
        EXPECT_EQ(v.VisualAndAnimations.size(), 4u);
        ASSERT_NE(v.Model, nullptr);
        EXPECT_EQ(v.Model->transform().parent(), &root.transform());
        EXPECT_EQ(v.EcsInfoMB->GetEntity(), m);
        EXPECT_EQ(v.EcsInfoMB->unitID, 7);  // the template's value
        ASSERT_NE(v.HealthBarMB, nullptr);
        EXPECT_TRUE(v.HealthBarMB->object().activeSelf());
        EXPECT_EQ(v.HealthBarMB->_slider->maxValue, c.health);
        EXPECT_EQ(v.HealthBarMB->_amount->text, fmt::format("{}", c.health));
        EXPECT_EQ(v.HealthBarMB->_image->color,
                  c.friendly ? HealthbarMB::kFriendlyColor : HealthbarMB::kEnemyColor);

        engine::Animator* animator = pool<Animable>().Get(m).Animator;
        EXPECT_EQ(animator->controller(), engine->assets().get<engine::AnimatorController>("Unit"));
        EXPECT_EQ(animator->avatar, engine->assets().get<engine::Avatar>("Beast"));
        engine::NavMeshAgent* agent = pool<Movable>().Get(m).NavMeshAgent;
        EXPECT_EQ(agent->speed, 3.5f);
        // A friendly monster waits on its slot with the agent off, while an enemy can walk from
        // its first frame.
        EXPECT_EQ(agent->enabled(), !c.friendly);
        EXPECT_NE(pool<PhysicsComponent>().Get(m).Rigidbody, nullptr);
        // No target is stored as -1. The melee zone must be the object of that name under this
        // monster's own root, or null if the root has no such child.
        const Targetable& t = pool<Targetable>().Get(m);
        EXPECT_EQ(t.TargetEntity, -1);
        EXPECT_EQ(t.MeleeZone, root.transform().find("MeleeZone")
                                   ? &root.transform().find("MeleeZone")->object()
                                   : nullptr);

        if (c.friendly) {
            engine::Transform& slot = object("Board/Slot0").transform();
            EXPECT_EQ(root.transform().parent(), &slot);
            EXPECT_NEAR(glm::distance(root.transform().position(), slot.position()), 0, 1e-4);
            // A quaternion and its negative are the same rotation, so the absolute dot product is
            // compared with 1.
            EXPECT_NEAR(std::abs(glm::dot(root.transform().rotation(), slot.rotation())), 1, 1e-5);
            EXPECT_EQ(root.tag(), "Friendly");
            EXPECT_EQ(root.layerName(), "OnBoardUnit");
            EXPECT_TRUE(root.getComponent<UnitTagMB>()->IsFriendly);
        } else {
            EXPECT_EQ(root.transform().parent(), nullptr);
            // The agent may settle it onto the walkable mesh: compare on the ground plane.
            const engine::Vec3 p = root.transform().position();
            EXPECT_NEAR(glm::distance(engine::Vec2(p.x, p.z), engine::Vec2(4, 20)), 0, 1e-3);
            EXPECT_NEAR(
                std::abs(glm::dot(root.transform().rotation(), engine::QuatFromEuler({0, 90, 0}))),
                1, 1e-5);
            EXPECT_EQ(root.tag(), "Enemy");  // the template's own
            EXPECT_EQ(root.layerName(), "AliveUnit");
            EXPECT_FALSE(root.getComponent<UnitTagMB>()->IsFriendly);
        }
    }
}

TEST_F(SpawnTest, EachKindGetsItsComponentsAndKeepsOnlyTheZoneItUses) {
    using ID = MonstersID::Value;
    // hasKind looks for the component belonging to the kind; ranged says which attack zone must
    // remain active.
    struct Case {
        ID id;
        std::function<bool(int)> hasKind;
        bool ranged;
    };
    const std::vector<Case> cases = {
        {ID::Default, [](int) { return true; }, false},
        {ID::Vuvov, [this](int m) { return pool<VuvovComponent>().Has(m); }, false},
        {ID::Tinki, [this](int m) { return pool<TinkiComponent>().Has(m); }, true},
        {ID::Sparky, [this](int m) { return pool<SparkyComponent>().Has(m); }, false},
        {ID::Bable, [this](int m) { return pool<BableComponent>().Has(m); }, false},
        {ID::Slev, [this](int m) { return pool<SlevComponent>().Has(m); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(MonsterName(c.id));
        for (int e : monsters()) world().DelEntity(e);
        const int m = spawnOne(c.id, false, 1);
        ASSERT_GE(m, 0);
        EXPECT_TRUE(c.hasKind(m));
        // Each Has adds 0 or 1, so a sum of 1 together with hasKind shows that no second kind's
        // component was added. Default must have none, which is why its own predicate is simply
        // true.
        const int kinds = pool<VuvovComponent>().Has(m) + pool<TinkiComponent>().Has(m) +
                          pool<SparkyComponent>().Has(m) + pool<BableComponent>().Has(m) +
                          pool<SlevComponent>().Has(m);
        EXPECT_EQ(kinds, c.id == ID::Default ? 0 : 1);
        EXPECT_EQ(pool<RangeUnitComponent>().Has(m), c.ranged);
        const Targetable& t = pool<Targetable>().Get(m);
        // Both zones must exist even though one is inactive; stopping here keeps the next two
        // lines from dereferencing null.
        ASSERT_TRUE(t.MeleeZone && t.RangeZone);
        EXPECT_EQ(t.MeleeZone->activeSelf(), !c.ranged);
        EXPECT_EQ(t.RangeZone->activeSelf(), c.ranged);
        if (c.ranged) {
            // The fire point comes from the level model made for this monster.
            engine::SceneObject* model = pool<ViewComponent>().Get(m).Model;
            EXPECT_EQ(pool<RangeUnitComponent>().Get(m).FirePoint,
                      model->transform().find("Muzzle"));
        }
    }
}

TEST_F(SpawnTest, ThreeEventsInOneFrameAndTheTutorialCount) {
    // Spawns are counted only during this stage, so it is set before the frame that handles the
    // events.
    Tutorial::CurrentStage = Tutorial::Stage::TwoBuysMonsters;
    raise(MonstersID::Value::Vuvov, true, 1, &object("Board/Slot0").transform());
    raise(MonstersID::Value::Sparky, true, 2, &object("Board/Slot1").transform());
    raise(MonstersID::Value::Bable, false, 1);
    engine->frame(1.0f / 60);
    // One frame must use up all three events, each friendly monster landing under its own slot.
    EXPECT_EQ(monsters().size(), 3u);
    EXPECT_EQ(pool<MonsterSpawnEvent>().Count(), 0);
    EXPECT_EQ(object("Board/Slot0").transform().childCount(), 1);
    EXPECT_EQ(object("Board/Slot1").transform().childCount(), 1);
    EXPECT_EQ(Tutorial::TwoBuysMonsters::GetSpawnsValue(), 2);  // enemies never count

    // A third friendly spawn in the stage leaves the count at its maximum; after the stage
    // none count.
    raise(MonstersID::Value::Vuvov, true, 1, &object("Board/Slot2").transform());
    engine->frame(1.0f / 60);
    EXPECT_EQ(Tutorial::TwoBuysMonsters::GetSpawnsValue(), 2);
    Tutorial::CurrentStage = Tutorial::Stage::MergeMonsters;
    // Reset from 2, so that the 0 expected after the next spawn shows that it was not counted in
    // the new stage.
    Tutorial::TwoBuysMonsters::_SpawnsCurrentValue = 0;
    raise(MonstersID::Value::Vuvov, true, 1, &object("Board/Slot2").transform());
    engine->frame(1.0f / 60);
    EXPECT_EQ(Tutorial::TwoBuysMonsters::GetSpawnsValue(), 0);
}

TEST_F(SpawnTest, EventsThatCannotMakeAMonsterLeaveNothingBehind) {
    // Taken once for all cases: every refused event must leave the scene with the same number of
    // objects, so the figure holds throughout.
    const size_t objectsBefore = engine->scene()->objectCount();
    struct Case {
        const char* what;
        std::function<void()> raise;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"level 0", [this] { raise(MonstersID::Value::Vuvov, false, 0); },
         "cannot spawn enemy monster Vuvov at level 0: VisualAndAnimations has 4 entries, none "
         "for this level"},
        {"level 3 with two entries",
         [this] {
             // Only two visual entries are supplied, so level 3 has none, although the slot is
             // valid.
             raise(MonstersID::Value::Tinki, true, 3, &object("Board/Slot0").transform(), 2);
         },
         "cannot spawn friendly monster Tinki at level 3: VisualAndAnimations has 2 entries"},
        {"friendly without a slot", [this] { raise(MonstersID::Value::Slev, true, 1); },
         "cannot spawn friendly monster Slev at level 1: a friendly monster needs the board slot"},
        {"template without an agent",
         [this] {
             // The replaced storage is not put back, so this case has to stay last; a case after
             // it would use the broken template too. Level 2 is within the four visual entries and
             // an enemy needs no slot, which leaves the missing agent as the reason for refusal.
             state()._monsterStorage = engine->assets().get<GetMonster>("Broken");
             raise(MonstersID::Value::Bable, false, 2);
         },
         "cannot spawn enemy monster Bable at level 2: its template 'MonsterWithoutAgent' has no "
         "NavMeshAgent on its root object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case so that an earlier case's message cannot satisfy the check.
        engine->log().clearEntries();
        // Counted before the event's entity is created, so equality afterwards means that this
        // entity was removed as well.
        const int entitiesBefore = world().GetEntitiesCount();
        c.raise();
        engine->frame(1.0f / 60);
        EXPECT_TRUE(logged(c.error))
            << ::testing::PrintToString(engine->log().texts(engine::LogLevel::Error));
        EXPECT_EQ(pool<MonsterSpawnEvent>().Count(), 0);
        EXPECT_EQ(world().GetEntitiesCount(), entitiesBefore);  // the event entity is gone too
        EXPECT_EQ(engine->scene()->objectCount(), objectsBefore);
        EXPECT_TRUE(monsters().empty());
    }
}

}  // namespace
}  // namespace game::test
