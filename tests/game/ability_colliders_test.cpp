// How the four ability queries turn colliders into units: a unit with two colliders on the living
// layer counts twice for the blast and the bolt, and a living-layer collider whose object has no
// EcsInfoMB is skipped with an error naming the object while the ability goes on for the rest.
#include "engine/physics/collider.h"
#include "game/abilities/components.h"
#include "tests/game/abilities_fixture.h"

namespace game::test {
namespace {

using Value = MonstersID::Value;

class AbilityCollidersTest : public AbilityFixture {
protected:
    // The ability of `kind`, set off once around `self` (a Sparky's blast, a Tinki's bolt on
    // `target`, a Bable's or Slev's first pulse).
    void setOff(Value kind, int self, int target) {
        fight();
        if (kind == Value::Sparky)
            pool<CreateSparkyExplosionEvent>().Add(world().NewEntity()).Invoke(self);
        if (kind == Value::Tinki)
            pool<CreateTinkiThunderboltEvent>().Add(world().NewEntity()).Invoke(self, target);
        if (kind == Value::Sparky || kind == Value::Tinki)
            engine->frame(1.0f / 60);
        else
            untilFirstPulse();
    }
};

TEST_F(AbilityCollidersTest, AUnitWithTwoLivingCollidersIsHitTwice) {
    for (Value kind : {Value::Sparky, Value::Tinki}) {
        SCOPED_TRACE(MonsterName(kind));
        for (int u : units()) kill(u);
        for (ecs::Entity e : world().Filter<ecs::Inc<DamagingEvent>>()) world().DelEntity(e);
        const int self = spawn({.kind = kind, .friendly = true, .at = {-3, 0, 0}, .damage = 20});
        const int target = spawn({.at = {0, 0, 0}});
        const int twoBodies = spawn({.at = {2, 0, 0}});
        auto& second = view(twoBodies).GameObject->addComponent<engine::SphereCollider>();
        second.setCenter({0, 1.5f, 0});

        setOff(kind, self, target);
        const auto hit = hitUnits();
        EXPECT_EQ(std::count(hit.begin(), hit.end(), twoBodies), 2);
    }
}

TEST_F(AbilityCollidersTest, ALivingColliderWithoutEcsInfoIsSkippedWithAnErrorNamingIt) {
    struct Case {
        Value kind;
        const char* reader;
    };
    for (const Case& c : {Case{Value::Sparky, "CreateSparkyExplosionEventSystem"},
                          Case{Value::Tinki, "CreateTinkiThunderboltEventSystem"},
                          Case{Value::Bable, "CreateBableProtectionAuraSystem"},
                          Case{Value::Slev, "CreateSlevDebuffAuraSystem"}}) {
        SCOPED_TRACE(c.reader);
        for (int u : units()) kill(u);
        for (engine::SceneObject* o : named("Stray")) engine->scene()->destroy(*o);
        // Bables shield their own side; the others act on the other side.
        const bool friendly = c.kind != Value::Bable;
        const int self = spawn({.kind = c.kind, .friendly = friendly, .at = {-3, 0, 0}});
        const int target = spawn({.at = {0, 0, 0}});
        stray({1, 0, 0});  // the queries meet it before `other`
        const int other = spawn({.at = {2, 0, 0}});
        engine->log().clearEntries();

        setOff(c.kind, self, target);

        EXPECT_TRUE(
            logged(fmt::format("{}: collider object 'Stray' carries no EcsInfoMB", c.reader)))
            << ::testing::PrintToString(engine->log().texts(engine::LogLevel::Error));
        // The units after the stray collider still get the ability.
        switch (c.kind) {
            case Value::Sparky:
            case Value::Tinki: {
                const auto hit = hitUnits();
                EXPECT_EQ(std::count(hit.begin(), hit.end(), other), 1);
                break;
            }
            case Value::Bable:
                EXPECT_TRUE(pool<BableProtectionComponent>().Has(other));
                break;
            default:
                EXPECT_TRUE(pool<SlevAuraDebuff>().Has(other));
                break;
        }
    }
}

}  // namespace
}  // namespace game::test
