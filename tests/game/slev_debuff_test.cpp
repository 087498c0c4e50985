// Slev debuffs: the cut of maximum and current health rounded halves to even and the give-back
// of the maximum at expiry, who the pulse reaches (living enemies only), two Slevs that cut once,
// and the log lines of every pulse.
#include "engine/physics/collider.h"
#include "engine/ui/widgets.h"
#include "game/abilities/components.h"
#include "game/combat/healthbar_mb.h"
#include "tests/game/abilities_fixture.h"

namespace game::test {
namespace {

using MonstersID::Value::Slev;

class SlevDebuffTest : public AbilityFixture {
protected:
    const SlevAuraDebuff* debuff(int unit) {
        auto& p = pool<SlevAuraDebuff>();
        return p.Has(unit) ? &p.Get(unit) : nullptr;
    }
    // Frames of 0.25 s up to the pulse that debuffs `unit` (at most one countdown).
    void untilDebuffed(int unit) {
        fight();
        for (int i = 0; i < 5 && !debuff(unit); ++i) engine->frame(0.25f);
    }
    int marksOn(int unit) {
        int n = 0;
        for (engine::SceneObject* o : named("SlevDebuff"))
            n += o->transform().parent() == view(unit).Transform;
        return n;
    }
    engine::Slider& bar(int unit) { return *view(unit).HealthBarMB->_slider; }
    // The aura's own lines, in order.
    std::vector<std::string> auraLines() {
        std::vector<std::string> out;
        for (const std::string& l : infos())
            if (l.rfind("Всего найдено", 0) == 0 || l == "Заход" || l.rfind("Найдено", 0) == 0)
                out.push_back(l);
        return out;
    }
};

TEST_F(SlevDebuffTest, TheCutHalvesBothHealthsAndExpiryGivesBackTheMaximum) {
    struct Case {
        float max, current;        // before
        float cutMax, cutCurrent;  // while debuffed
    };
    for (const Case& c :
         {Case{15, 15, 7, 7}, Case{100, 100, 50, 50}, Case{100, 1, 50, 1}, Case{9, 5, 5, 3}}) {
        SCOPED_TRACE(fmt::format("{} of {}", c.current, c.max));
        for (int u : units()) kill(u);  // the previous case's units
        spawn({.kind = Slev, .at = {0, 0, 0}});
        const int unit = spawn({.friendly = true, .at = {3, 0, 0}, .maxHealth = c.max});
        health(unit).CurrentValue = c.current;
        view(unit).HealthBarMB->UpdateHealth(c.current);

        untilDebuffed(unit);
        ASSERT_NE(debuff(unit), nullptr);
        EXPECT_TRUE(debuff(unit)->isWork);
        EXPECT_EQ(debuff(unit)->CroppedHealthValueBeforeDebuff, c.max - c.cutMax);
        EXPECT_EQ(health(unit).MaxValue, c.cutMax);
        EXPECT_EQ(health(unit).CurrentValue, c.cutCurrent);
        EXPECT_EQ(bar(unit).maxValue, c.cutMax);
        EXPECT_EQ(bar(unit).value, c.cutCurrent);
        EXPECT_EQ(marksOn(unit), 1);

        // Out of reach: 5 seconds after the last pulse the maximum comes back, the health not.
        view(unit).Transform->setPosition({30, 0, 0});
        for (int i = 0; i < 18; ++i) engine->frame(0.25f);
        ASSERT_NE(debuff(unit), nullptr);
        engine->frame(0.25f);
        EXPECT_EQ(debuff(unit), nullptr);
        EXPECT_EQ(health(unit).MaxValue, c.max);
        EXPECT_EQ(health(unit).CurrentValue, c.cutCurrent);
        // The bar shows the restored maximum, so a half-health unit looks half full.
        EXPECT_EQ(bar(unit).maxValue, c.max);
        EXPECT_EQ(bar(unit).value, c.cutCurrent);
    }
}

TEST_F(SlevDebuffTest, ThePulseReachesLivingEnemiesOnly) {
    const int slev = spawn({.kind = Slev, .at = {0, 0, 0}});
    const int inReach = spawn({.friendly = true, .at = {3, 0, 0}});
    const int edge = spawn({.friendly = true, .at = {7.4f, 0, 0}});  // capsule reaches 6.9
    const int beyond = spawn({.friendly = true, .at = {7.6f, 0, 0}});
    const int ally = spawn({.at = {2, 0, 0}});
    const int onBoard = spawn({.friendly = true, .at = {0, 0, 3}, .onBoard = true});
    const int dead = spawn({.friendly = true, .at = {-3, 0, 0}});
    kill(dead);

    untilDebuffed(inReach);

    for (int u : {inReach, edge}) {
        ASSERT_NE(debuff(u), nullptr) << u;
        EXPECT_EQ(health(u).MaxValue, 50) << u;
    }
    for (int u : {slev, beyond, ally, onBoard, dead}) {
        EXPECT_EQ(debuff(u), nullptr) << u;
        EXPECT_EQ(health(u).MaxValue, 100) << u;
    }
}

TEST_F(SlevDebuffTest, TwoSlevsCutOnce) {
    spawn({.kind = Slev, .at = {0, 0, 0}});
    spawn({.kind = Slev, .at = {3, 0, 0}});
    const int unit = spawn({.friendly = true, .at = {1.5f, 0, 0}});
    untilDebuffed(unit);
    EXPECT_EQ(health(unit).MaxValue, 50);
    play(3, 0.25f);
    EXPECT_EQ(health(unit).MaxValue, 50);
    EXPECT_EQ(health(unit).CurrentValue, 50);
    EXPECT_GT(debuff(unit)->TimerToClearCurrentValue, 4);  // both only refill the timer
}

TEST_F(SlevDebuffTest, EveryPulseWritesItsLinesEvenWhenNothingIsFound) {
    struct Case {
        const char* name;
        bool enemyInReach;
        std::vector<std::string> lines;  // of one pulse
    };
    const std::vector<Case> cases = {
        {"an enemy in reach",
         true,
         {"Всего найдено: 2", "Заход", "Заход", "Найдено коллайдеров: 2. Найдено врагов: 1"}},
        // A Slev whose body is off the physics world finds not even itself.
        {"nothing found", false, {"Всего найдено: 0", "Найдено коллайдеров: 0. Найдено врагов: 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int u : units()) kill(u);
        const int slev = spawn({.kind = Slev, .at = {0, 0, 0}});
        if (c.enemyInReach)
            spawn({.friendly = true, .at = {3, 0, 0}});
        else
            view(slev).GameObject->getComponent<engine::CapsuleCollider>()->setEnabled(false);
        engine->log().clearEntries();
        fight();
        play(2.5f, 0.25f);  // two pulses
        std::vector<std::string> twice = c.lines;
        twice.insert(twice.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(auraLines(), twice);
    }
}

}  // namespace
}  // namespace game::test
