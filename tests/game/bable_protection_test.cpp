// Bable shields: the once-a-second pulse, who it reaches (living units of the Bable's side whose
// collider reaches into its sphere, itself included), the shield granted once per component life
// and shown on the health bar, expiry 5 seconds after the last pulse that reached a unit, and
// two Bables that do not stack.
#include "engine/ui/widgets.h"
#include "game/abilities/components.h"
#include "game/combat/healthbar_mb.h"
#include "tests/game/abilities_fixture.h"

namespace game::test {
namespace {

using MonstersID::Value::Bable;

class BableProtectionTest : public AbilityFixture {
protected:
    const BableProtectionComponent* shield(int unit) {
        auto& p = pool<BableProtectionComponent>();
        return p.Has(unit) ? &p.Get(unit) : nullptr;
    }
    int buffsOn(int unit) {
        int n = 0;
        for (engine::SceneObject* o : named("BableProtectionBuff"))
            n += o->transform().parent() == view(unit).Transform;
        return n;
    }
    engine::Slider& shieldBar(int unit) { return *view(unit).HealthBarMB->_sliderShield; }
};

TEST_F(BableProtectionTest, ALoneBableShieldsItselfOnItsFirstPulse) {
    const int bable = spawn({.kind = Bable, .friendly = true, .maxHealth = 80});
    fight();
    for (int i = 0; i < 4; ++i) engine->frame(0.25f);  // the countdown runs to 0
    EXPECT_EQ(shield(bable), nullptr);
    engine->frame(0.25f);  // and the next frame pulses

    ASSERT_NE(shield(bable), nullptr);
    EXPECT_TRUE(shield(bable)->isWork);
    EXPECT_EQ(shield(bable)->ProtectionValue, 80);
    EXPECT_EQ(shield(bable)->TimerToClearMaxValue, 5);
    EXPECT_EQ(shield(bable)->TimerToClearCurrentValue, 4.75f);  // its own frame counts already
    EXPECT_TRUE(shieldBar(bable).object().activeSelf());
    EXPECT_EQ(shieldBar(bable).maxValue, 80);
    EXPECT_EQ(shieldBar(bable).value, 80);
    EXPECT_EQ(buffsOn(bable), 1);
}

TEST_F(BableProtectionTest, ThePulseReachesLivingUnitsOfItsSideOnly) {
    const int bable = spawn({.kind = Bable, .friendly = true, .maxHealth = 60, .level = 2});
    const int inReach = spawn({.friendly = true, .at = {6, 0, 0}, .maxHealth = 500});
    const int edge = spawn({.friendly = true, .at = {10.4f, 0, 0}});  // capsule reaches 9.9
    const int beyond = spawn({.friendly = true, .at = {10.6f, 0, 0}});
    const int enemy = spawn({.at = {3, 0, 0}});
    const int onBoard = spawn({.friendly = true, .at = {0, 0, 3}, .onBoard = true});
    const int dead = spawn({.friendly = true, .at = {-4, 0, 0}});
    kill(dead);

    untilFirstPulse();

    for (int u : {bable, inReach, edge}) {
        SCOPED_TRACE(u);
        ASSERT_NE(shield(u), nullptr);
        EXPECT_EQ(shield(u)->ProtectionValue, 60);  // the Bable's health, whoever is shielded
        EXPECT_EQ(buffsOn(u), 1);
    }
    for (int u : {beyond, enemy, onBoard, dead}) {
        EXPECT_EQ(shield(u), nullptr) << u;
        EXPECT_FALSE(shieldBar(u).object().activeSelf()) << u;
    }
}

TEST_F(BableProtectionTest, AUsedShieldReturnsOnlyAfterItsComponentHasExpired) {
    spawn({.kind = Bable, .friendly = true, .maxHealth = 60});
    const int unit = spawn({.friendly = true, .at = {4, 0, 0}});
    untilFirstPulse();

    // A hit has used the shield up; the unit stays in reach.
    pool<BableProtectionComponent>().Get(unit).ProtectionValue = 0;
    view(unit).HealthBarMB->ShieldUpdate(0);
    play(3, 0.25f);
    ASSERT_NE(shield(unit), nullptr);
    EXPECT_EQ(shield(unit)->ProtectionValue, 0);
    EXPECT_GT(shield(unit)->TimerToClearCurrentValue, 4);  // refilled by every pulse
    EXPECT_FALSE(shieldBar(unit).object().activeSelf());

    // Out of reach until the component expires, then back in: a new shield.
    view(unit).Transform->setPosition({30, 0, 0});
    play(5.5f, 0.25f);
    EXPECT_EQ(shield(unit), nullptr);
    view(unit).Transform->setPosition({4, 0, 0});
    play(1.25f, 0.25f);
    ASSERT_NE(shield(unit), nullptr);
    EXPECT_EQ(shield(unit)->ProtectionValue, 60);
    EXPECT_TRUE(shieldBar(unit).object().activeSelf());
}

TEST_F(BableProtectionTest, ShieldsExpireFiveSecondsAfterTheLastPulseThatReachedThem) {
    struct Case {
        const char* name;
        bool bableDies;  // else the unit walks out of reach
    };
    for (const Case& c : {Case{"the unit leaves", false}, Case{"the Bable dies", true}}) {
        SCOPED_TRACE(c.name);
        for (int u : units()) kill(u);  // the previous case's units
        const int bable = spawn({.kind = Bable, .friendly = true, .maxHealth = 60});
        const int unit = spawn({.friendly = true, .at = {4, 0, 0}});
        fight();
        for (int i = 0; i < 5 && !shield(unit); ++i) engine->frame(0.25f);  // up to the pulse
        ASSERT_NE(shield(unit), nullptr);
        if (c.bableDies)
            kill(bable);
        else
            view(unit).Transform->setPosition({30, 0, 0});

        // The pulse frame took 0.25 s off already; 18 more frames leave 0.25 s.
        for (int i = 0; i < 18; ++i) engine->frame(0.25f);
        ASSERT_NE(shield(unit), nullptr);
        EXPECT_EQ(shield(unit)->ProtectionValue, 60);
        engine->frame(0.25f);
        EXPECT_EQ(shield(unit), nullptr);
        // The bar no longer shows a shield the unit does not have.
        EXPECT_FALSE(shieldBar(unit).object().activeSelf());
    }
}

TEST_F(BableProtectionTest, TwoBablesDoNotStack) {
    const int small = spawn({.kind = Bable, .friendly = true, .at = {0, 0, 0}, .maxHealth = 80});
    const int big = spawn({.kind = Bable, .friendly = true, .at = {4, 0, 0}, .maxHealth = 200});
    const int unit = spawn({.friendly = true, .at = {2, 0, 0}});
    untilFirstPulse();
    // The first Bable to reach a unit in the pulse grants its shield; the other only refills it.
    for (int u : {small, big, unit}) {
        SCOPED_TRACE(u);
        ASSERT_NE(shield(u), nullptr);
        EXPECT_EQ(shield(u)->ProtectionValue, 80);
        EXPECT_EQ(buffsOn(u), 1);
        EXPECT_EQ(shieldBar(u).maxValue, 80);
    }
    play(2, 0.25f);
    EXPECT_EQ(shield(unit)->ProtectionValue, 80);
}

}  // namespace
}  // namespace game::test
