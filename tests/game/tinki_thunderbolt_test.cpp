// Tinki thunderbolts: the chain from the struck unit to the other enemies around it (not the
// struck unit, friends, the dead or units wholly outside), the halved damage rounded halves to
// even, the bolt effects and their one-frame jump, the end of a bolt with its effects, and events
// that name no built unit.
#include "game/abilities/components.h"
#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "engine/scene/scene.h"
#include "game/abilities/thunderbolt_arc_mb.h"
#include "tests/game/abilities_fixture.h"

namespace game::test {
namespace {

using MonstersID::Value::Tinki;

class TinkiThunderboltTest : public AbilityFixture {
protected:
    void strike(int tinki, int target) {
        pool<CreateTinkiThunderboltEvent>().Add(world().NewEntity()).Invoke(tinki, target);
        fight();
        engine->frame(1.0f / 60);
    }
    std::vector<int> bolts() {
        std::vector<int> out;
        for (ecs::Entity e : world().Filter<ecs::Inc<ThunderboltComponent>>()) out.push_back(e);
        return out;
    }
    TinkiThunderboltEffects& effects(int bolt) {
        return pool<ThunderboltComponent>().Get(bolt).ThunderboltEffects;
    }
};

TEST_F(TinkiThunderboltTest, TheBoltChainsToTheOtherEnemiesAroundTheStruckUnit) {
    const int tinki =
        spawn({.kind = Tinki, .friendly = true, .at = {-6, 0, 0}, .damage = 20, .level = 3});
    const int target = spawn({.at = {0, 0, 0}});
    const int first = spawn({.at = {2, 0, 0}});
    spawn({.friendly = true, .at = {-2, 0, 0}});
    const int second = spawn({.at = {0, 0, 3}});
    spawn({.at = {4.6f, 0, 0}});  // its capsule stops 4.1 from the target
    const int dead = spawn({.at = {0, 0, -2}});
    kill(dead);
    engine->log().clearEntries();

    strike(tinki, target);

    ASSERT_EQ(bolts().size(), 1u);
    const int bolt = bolts()[0];
    EXPECT_TRUE(pool<ThunderboltComponent>().Get(bolt).isCausedDamage);
    EXPECT_EQ(pool<ElementalComponent>().Get(bolt).CurrentType, ElementalType::Air);
    EXPECT_EQ(pool<DamageComponent>().Get(bolt).Value, 10);
    EXPECT_EQ(pool<LevelComponent>().Get(bolt).Value, 3);
    EXPECT_EQ(pool<CreateTinkiThunderboltEvent>().Count(), 0);

    // Two chain hits of half the Tinki's damage; the struck unit and the friend take nothing.
    EXPECT_EQ(hitUnits(), (std::vector<int>{first, second}));
    for (const DamagingEvent& h : hits()) {
        EXPECT_EQ(h.DamagingEntity, bolt);
        EXPECT_EQ(h.DamageValue, 10);
    }
    // Living colliders around the target: the target, the first enemy, the friend, the second.
    EXPECT_TRUE(engine->log().contains("Всего найдено: 4"));

    // Three bolts: Tinki to target, then target to each chained enemy.
    const auto& fx = effects(bolt);
    ASSERT_EQ(fx.size(), 3u);
    const std::vector<std::pair<engine::Vec3, engine::Vec3>> legs = {
        {at(tinki), at(target)}, {at(target), at(first)}, {at(target), at(second)}};
    for (size_t i = 0; i < legs.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(fx[i].Object, nullptr);
        EXPECT_EQ(fx[i].Object->name(), "TinkiThunderbolt");
        EXPECT_EQ(fx[i].Object->transform().parent(), nullptr);
        EXPECT_NEAR(glm::distance(fx[i].Object->transform().position(), legs[i].first), 0, 1e-4f);
        EXPECT_NEAR(glm::distance(fx[i].Destination, legs[i].second), 0, 1e-4f);
        EXPECT_FALSE(fx[i].isMoved);
    }
}

TEST_F(TinkiThunderboltTest, EachBoltStaysOneFrameAtItsStartThenJumpsOnce) {
    const int tinki = spawn({.kind = Tinki, .friendly = true, .at = {-6, 0, 0}});
    const int target = spawn({.at = {0, 0, 0}});
    spawn({.at = {2, 0, 0}});
    strike(tinki, target);
    const int bolt = bolts()[0];
    ASSERT_EQ(effects(bolt).size(), 2u);

    engine->frame(1.0f / 60);
    for (const TinkiThunderboltEffect& e : effects(bolt)) {
        EXPECT_TRUE(e.isMoved);
        EXPECT_NEAR(glm::distance(e.Object->transform().position(), e.Destination), 0, 1e-4f);
    }
    // Moved once: nothing puts it back on its destination afterwards.
    engine::SceneObject& moved = *effects(bolt)[0].Object;
    moved.transform().setPosition({50, 0, 50});
    engine->frame(1.0f / 60);
    EXPECT_EQ(moved.transform().position(), engine::Vec3(50, 0, 50));
}

TEST_F(TinkiThunderboltTest, ABoltEndsWithItsEffectsWhileLaterBoltsStillJump) {
    const int tinki = spawn({.kind = Tinki, .friendly = true, .at = {-6, 0, 0}});
    const int target = spawn({.at = {0, 0, 0}});
    spawn({.at = {2, 0, 0}});
    const int entitiesBefore = world().GetEntitiesCount();
    auto boltsBut = [&](int known) {
        std::vector<int> out;
        for (int b : bolts())
            if (b != known) out.push_back(b);
        return out;
    };
    auto expectShownAtDestinations = [&](int bolt) {
        ASSERT_EQ(effects(bolt).size(), 2u);
        for (const TinkiThunderboltEffect& e : effects(bolt)) {
            EXPECT_TRUE(e.isMoved);
            ASSERT_NE(e.Object, nullptr);
            EXPECT_NEAR(glm::distance(e.Object->transform().position(), e.Destination), 0, 1e-4f);
        }
    };
    const float frame = 1.0f / 60;  // the effects last 0.5 s

    strike(tinki, target);
    const int first = bolts().at(0);
    play(0.3f, frame);
    strike(tinki, target);
    const int second = boltsBut(first).at(0);
    play(0.3f, frame);  // the first bolt's effects have ended, the second's still show
    EXPECT_EQ(bolts(), std::vector<int>{second});
    expectShownAtDestinations(second);

    // A bolt made after one was deleted (it may take the deleted one's entity) still jumps.
    strike(tinki, target);
    const std::vector<int> third = boltsBut(second);
    ASSERT_EQ(third.size(), 1u);
    engine->frame(frame);
    expectShownAtDestinations(second);
    expectShownAtDestinations(third[0]);

    play(0.6f, frame);
    EXPECT_TRUE(bolts().empty());
    EXPECT_TRUE(named("TinkiThunderbolt").empty());
    // Nothing of the bolts is left but their hits, which this fixture never deals.
    EXPECT_EQ(world().GetEntitiesCount() - pool<DamagingEvent>().Count(), entitiesBefore);
}

TEST_F(TinkiThunderboltTest, TheArcSpansEachLeapOnceTheBoltHasJumped) {
    const int tinki = spawn({.kind = Tinki, .friendly = true, .at = {-6, 0, 0}});
    const int target = spawn({.at = {0, 0, 2}});
    strike(tinki, target);
    engine::SceneObject& bolt = *effects(bolts()[0])[0].Object;
    auto* arc = bolt.getComponent<ThunderboltArcMB>();
    ASSERT_NE(arc, nullptr);
    EXPECT_FALSE(arc->_arc->activeSelf());  // not before the leap

    engine->frame(1.0f / 60);  // the jump
    engine->frame(1.0f / 60);
    ASSERT_TRUE(arc->drawn());
    const engine::Transform& a = arc->_arc->transform();
    EXPECT_TRUE(arc->_arc->activeSelf());
    const engine::Vec3 from = at(tinki), to = at(target);
    EXPECT_NEAR(glm::distance(a.position(), (from + to) * 0.5f + engine::Vec3(0, 1, 0)), 0, 1e-4f);
    EXPECT_NEAR(a.lossyScale().z, glm::distance(from, to), 1e-4f);
    EXPECT_NEAR(glm::dot(a.forward(), glm::normalize(to - from)), 1, 1e-4f);
}

// Drawn, or without an arc to draw, the arc's script has nothing left to do: it sleeps in that
// same Update, not one frame later.
TEST_F(TinkiThunderboltTest, TheArcSleepsAsSoonAsNothingIsLeftToDraw) {
    const int tinki = spawn({.kind = Tinki, .friendly = true, .at = {-6, 0, 0}});
    strike(tinki, spawn({.at = {0, 0, 2}}));
    auto* arc = effects(bolts()[0])[0].Object->getComponent<ThunderboltArcMB>();
    ASSERT_NE(arc, nullptr);
    auto& bare = engine->scene()->createObject("BoltWithoutArc").addComponent<ThunderboltArcMB>();
    EXPECT_FALSE(arc->updateAsleep()) << "not drawn yet";
    engine->frame(1.0f / 60);  // the jump, drawn in its Update; the bare bolt's first Update
    ASSERT_TRUE(arc->drawn());
    EXPECT_TRUE(arc->updateAsleep());
    EXPECT_TRUE(bare.updateAsleep());
}

// A battle that grows builds its bolts' effects as the Tinkis come, not while they strike: four
// for each Tinki beyond the most the battle has held, parked until a bolt shows them.
TEST_F(TinkiThunderboltTest, EachNewTinkiHasItsBoltEffectsBuiltAhead) {
    const engine::Template& effect =
        *engine->assets().get<engine::Template>("effects/TinkiThunderbolt");
    engine::Scene& scene = *engine->scene();
    const int tinki = spawn({.kind = Tinki, .friendly = true, .at = {-6, 0, 0}});
    spawn({.kind = Tinki, .friendly = true, .at = {-8, 0, 0}});
    const int target = spawn({.at = {0, 0, 0}});
    spawn({.at = {2, 0, 0}});
    ASSERT_EQ(scene.parkedCount(effect), 0u) << "nothing is built while the fight is off";

    strike(tinki, target);
    ASSERT_EQ(effects(bolts()[0]).size(), 2u);
    EXPECT_EQ(scene.parkedCount(effect), 2 * 4 - 2u) << "the bolt takes two of the eight built";

    // The same Tinkis again build nothing more; a third one brings four.
    strike(tinki, target);
    EXPECT_EQ(scene.parkedCount(effect), 2 * 4 - 4u);
    spawn({.kind = Tinki, .friendly = true, .at = {-10, 0, 0}});
    strike(tinki, target);
    EXPECT_EQ(scene.parkedCount(effect), 3 * 4 - 6u);
    EXPECT_EQ(named("TinkiThunderbolt").size(), 6u);
}

// A bolt effect that cannot be built is not built ahead again, and only the first bolt that
// needs it says so; the bolts still strike, unseen.
TEST_F(TinkiThunderboltTest, ABrokenEffectIsReportedByTheFirstBoltNotByBuildingAhead) {
    EffectsPool broken;
    broken.MonstersEffects.TinkiThunderbolt =
        engine->assets().get<engine::Template>("effects/Broken");
    state().EffectsPool = &broken;
    const int tinki = spawn({.kind = Tinki, .friendly = true, .at = {-6, 0, 0}});
    const int target = spawn({.at = {0, 0, 0}});
    const int chained = spawn({.at = {2, 0, 0}});
    auto reports = [&] {
        const auto errors = engine->log().texts(engine::LogLevel::Error);
        return std::count_if(errors.begin(), errors.end(), [](const std::string& e) {
            return e.find("MonstersEffects.TinkiThunderbolt cannot be built") != std::string::npos;
        });
    };
    fight();
    engine->frame(1.0f / 60);  // builds ahead for the Tinki: no bolt needs the effect yet
    EXPECT_EQ(reports(), 0);
    strike(tinki, target);
    EXPECT_EQ(reports(), 1);
    EXPECT_EQ(hitUnits(), (std::vector<int>{chained}));
    spawn({.kind = Tinki, .friendly = true, .at = {-8, 0, 0}});
    strike(tinki, target);
    EXPECT_EQ(reports(), 1);
    EXPECT_EQ(hitUnits(), (std::vector<int>{chained, chained}));
    EXPECT_TRUE(named("TinkiThunderbolt").empty());
}

TEST_F(TinkiThunderboltTest, HalfTheDamageRoundsHalvesToEven) {
    struct Case {
        float damage, bolt;
    };
    const int target = spawn({.at = {0, 0, 0}});
    for (const Case& c : {Case{15, 8}, Case{13, 6}, Case{20, 10}, Case{1, 0}}) {
        SCOPED_TRACE(c.damage);
        const int tinki =
            spawn({.kind = Tinki, .friendly = true, .at = {-6, 0, 0}, .damage = c.damage});
        strike(tinki, target);
        EXPECT_EQ(pool<DamageComponent>().Get(bolts().back()).Value, c.bolt);
    }
}

TEST_F(TinkiThunderboltTest, EventsWithoutBuiltUnitsAreDropped) {
    const int tinki = spawn({.kind = Tinki, .friendly = true, .at = {-6, 0, 0}});
    const int target = spawn({.at = {0, 0, 0}});
    const int bare = world().NewEntity();
    pool<UnitTag>().Add(bare);
    struct Case {
        int tinki, target, named;
    };
    for (const Case& c :
         {Case{bare, target, bare}, Case{tinki, bare, bare}, Case{-1, target, -1}}) {
        SCOPED_TRACE(fmt::format("{} strikes {}", c.tinki, c.target));
        engine->log().clearEntries();
        strike(c.tinki, c.target);
        EXPECT_TRUE(logged(fmt::format("entity {} (", c.named)))
            << ::testing::PrintToString(engine->log().texts(engine::LogLevel::Error));
        EXPECT_EQ(pool<CreateTinkiThunderboltEvent>().Count(), 0);
        EXPECT_TRUE(bolts().empty());
    }
}

}  // namespace
}  // namespace game::test
