// Sparky explosions: who the blast reaches (enemies whose collider reaches into the sphere, the
// Sparky itself; not friends, board units, the dead or colliders wholly outside), the explosion
// entity that deals the hits, a unit hit once per living collider, and events that name no
// built Sparky.
#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "tests/game/abilities_fixture.h"

namespace game::test {
namespace {

using MonstersID::Value::Sparky;

class SparkyExplosionTest : public AbilityFixture {
protected:
    void explode(int sparky) {
        pool<CreateSparkyExplosionEvent>().Add(world().NewEntity()).Invoke(sparky);
        fight();
        engine->frame(1.0f / 60);
    }
    std::vector<int> explosions() {
        std::vector<int> out;
        for (ecs::Entity e : world().Filter<ecs::Inc<ExplosionComponent>>()) out.push_back(e);
        return out;
    }
};

TEST_F(SparkyExplosionTest, TheBlastHitsEnemiesInReachAndTheSparkyItself) {
    const int sparky = spawn({.kind = Sparky,
                              .friendly = true,
                              .at = {0, 0, 0},
                              .maxHealth = 40,
                              .element = ElementalType::Fire,
                              .level = 2});
    const int near = spawn({.at = {5, 0, 0}});
    const int edge = spawn({.at = {10.4f, 0, 0}});    // its capsule reaches 9.9 from the Sparky
    const int beyond = spawn({.at = {10.6f, 0, 0}});  // wholly outside; only its zones reach in
    const int friendUnit = spawn({.friendly = true, .at = {3, 0, 0}});
    const int onBoard = spawn({.friendly = true, .at = {0, 0, 3}, .onBoard = true});
    const int dead = spawn({.at = {-4, 0, 0}});
    kill(dead);
    engine->log().clearEntries();

    explode(sparky);

    ASSERT_EQ(explosions().size(), 1u);
    const int x = explosions()[0];
    EXPECT_EQ(pool<ExplosionComponent>().Get(x).OwnerEntity, sparky);
    EXPECT_TRUE(pool<ExplosionComponent>().Get(x).isCausedDamage);
    EXPECT_EQ(pool<ElementalComponent>().Get(x).CurrentType, ElementalType::Fire);
    EXPECT_EQ(pool<DamageComponent>().Get(x).Value, 40);  // the Sparky's maximum health
    EXPECT_EQ(pool<LevelComponent>().Get(x).Value, 2);

    // Enemies in collider order, then the Sparky, each for the explosion's damage.
    const auto hit = hitUnits();
    EXPECT_EQ(hit, (std::vector<int>{near, edge, sparky}));
    for (const DamagingEvent& h : hits()) {
        EXPECT_EQ(h.DamagingEntity, x);
        EXPECT_EQ(h.DamageValue, 40);
    }
    for (int spared : {beyond, friendUnit, onBoard, dead})
        EXPECT_EQ(std::count(hit.begin(), hit.end(), spared), 0) << spared;
    EXPECT_EQ(pool<CreateSparkyExplosionEvent>().Count(), 0);

    // One "Заход" per collider on the living layer: the Sparky, the two enemies, the friend.
    const auto lines = infos();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Заход"), 4);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](auto& l) { return l.rfind("Всего найдено: ", 0) == 0; }),
              1);

    // The blast shows where the Sparky stands, on its own in the scene.
    const auto shown = named("SparkyExplosion");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->transform().parent(), nullptr);
    EXPECT_NEAR(glm::distance(shown[0]->transform().position(), at(sparky)), 0, 1e-4f);
}

TEST_F(SparkyExplosionTest, EveryEventIsItsOwnExplosion) {
    const int a = spawn({.kind = Sparky, .at = {0, 0, 0}, .maxHealth = 30});
    const int b = spawn({.kind = Sparky, .friendly = true, .at = {4, 0, 0}, .maxHealth = 50});
    pool<CreateSparkyExplosionEvent>().Add(world().NewEntity()).Invoke(a);
    pool<CreateSparkyExplosionEvent>().Add(world().NewEntity()).Invoke(b);
    fight();
    engine->frame(1.0f / 60);
    ASSERT_EQ(explosions().size(), 2u);
    // Each Sparky hits the other and itself with its own maximum health.
    std::vector<std::pair<int, float>> got;
    for (const DamagingEvent& h : hits()) got.push_back({h.UndergoEntity, h.DamageValue});
    EXPECT_EQ(got, (std::vector<std::pair<int, float>>{{b, 30}, {a, 30}, {a, 50}, {b, 50}}));
}

TEST_F(SparkyExplosionTest, AMissingOrBrokenEffectLeavesTheBlastUnseenButWhole) {
    EffectsPool unset, broken;
    struct Case {
        const char* name;
        EffectsPool* effects;
        const char* error;
    };
    for (const Case& c :
         {Case{"no pool", nullptr, "names no EffectsPool"},
          Case{"not set", &unset, "MonstersEffects.SparkyExplosion is not set"},
          Case{"broken", &broken, "MonstersEffects.SparkyExplosion cannot be built"}}) {
        SCOPED_TRACE(c.name);
        // A scene of its own: the system reports a missing effect once per scene.
        TearDown();
        SetUp();
        // Templates belong to the engine that loaded them: take the broken one from this one.
        broken.MonstersEffects.SparkyExplosion =
            engine->assets().get<engine::Template>("effects/Broken");
        state().EffectsPool = c.effects;
        const int sparky = spawn({.kind = Sparky, .friendly = true, .maxHealth = 40});
        const int enemy = spawn({.at = {3, 0, 0}});
        explode(sparky);
        explode(sparky);
        EXPECT_EQ(hitUnits(), (std::vector<int>{enemy, sparky, enemy, sparky}));
        const auto errors = engine->log().texts(engine::LogLevel::Error);
        EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                                [&](auto& e) { return e.find(c.error) != std::string::npos; }),
                  1)  // once, not at every blast
            << ::testing::PrintToString(errors);
    }
}

TEST_F(SparkyExplosionTest, EventsWithoutABuiltSparkyAreDropped) {
    const int bare = world().NewEntity();
    pool<SparkyComponent>().Add(bare);  // a Sparky tag and nothing else
    for (int sparky : {bare, -1}) {
        SCOPED_TRACE(sparky);
        engine->log().clearEntries();
        explode(sparky);
        EXPECT_TRUE(logged(fmt::format("Sparky entity {} has no", sparky)));
        EXPECT_EQ(pool<CreateSparkyExplosionEvent>().Count(), 0);
        EXPECT_TRUE(explosions().empty());
        EXPECT_TRUE(hits().empty());
    }
}

}  // namespace
}  // namespace game::test
