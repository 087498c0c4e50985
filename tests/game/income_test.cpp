// Gold income: 2 plus the base's modifier to each side every second of fight, the first
// enemy base's modifier only, one payment for a long frame, and the class-wide countdown that
// a new battle goes on with.
#include "game/battlefield/gold_adding_timer_system.h"
#include "tests/game/battle_fixture.h"

namespace game::test {
namespace {

class IncomeTest : public BattleFixture {
protected:
    // The battle with its fight running (as at the end of the camera flight).
    void startFight() {
        start("Battle", 0);
        state().FightSystems = true;
    }
    std::pair<int, int> purses() { return {state().GetPlayerGold(), state().GetEnemyGold()}; }
};

TEST_F(IncomeTest, EverySecondPaysTwoPlusEachSidesModifier) {
    startFight();
    // Player base modifier 0; the first enemy base 3 (the later ones, 7 and 9, never count).
    for (int i = 0; i < 3; ++i) engine->frame(0.25f);
    EXPECT_EQ(purses(), std::make_pair(0, 0));
    engine->frame(0.25f);
    EXPECT_EQ(purses(), std::make_pair(2, 5));
    for (int i = 0; i < 8; ++i) engine->frame(0.25f);
    EXPECT_EQ(purses(), std::make_pair(6, 15));
}

TEST_F(IncomeTest, ALongFramePaysOnceAndTheNextPaymentIsAFullSecondLater) {
    startFight();
    engine->frame(0.15f);  // (at most 0.2 s of fixed steps catch up; the frame itself is whole)
    engine->frame(1.5f);
    EXPECT_EQ(purses(), std::make_pair(2, 5));
    for (int i = 0; i < 9; ++i) engine->frame(0.1f);
    EXPECT_EQ(purses(), std::make_pair(2, 5));
    engine->frame(0.1f);
    EXPECT_EQ(purses(), std::make_pair(4, 10));
}

TEST_F(IncomeTest, NoIncomeOutsideTheFight) {
    Tutorial::StageIsEnable = true;  // the flight ends but the fight stays off
    start("Battle", 0);
    for (int i = 0; i < 10; ++i) engine->frame(0.5f);
    EXPECT_EQ(purses(), std::make_pair(0, 0));
}

TEST_F(IncomeTest, ANewBattleGoesOnWithTheCountdown) {
    startFight();
    for (int i = 0; i < 16; ++i) engine->frame(0.1f);  // one payment, 0.4 s left
    EXPECT_EQ(purses(), std::make_pair(2, 5));
    EXPECT_NEAR(GoldAddingTimerSystem::_timerCurrentValue, 0.4f, 1e-4);

    startFight();  // the scene again: fresh purses, the same countdown
    EXPECT_EQ(purses(), std::make_pair(0, 0));
    for (int i = 0; i < 3; ++i) engine->frame(0.1f);
    EXPECT_EQ(purses(), std::make_pair(0, 0));
    engine->frame(0.11f);
    EXPECT_EQ(purses(), std::make_pair(2, 5));
}

}  // namespace
}  // namespace game::test
