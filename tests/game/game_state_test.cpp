// GameState: gold purses and their log lines, the base registry, enemy base activation and
// the coin interface refresh without an interface.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ecs/ecs.hpp"
#include "game/core/components.h"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"
#include "tests/game/fixture.h"

namespace game::test {
namespace {

// The base SetUp runs first because GameState takes the engine it creates by reference. The three
// null arguments leave the state without those collaborators, which is enough for gold and base
// bookkeeping.
class GameStateTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        state = std::make_unique<GameState>(&world, nullptr, nullptr, nullptr, *engine);
    }
    ecs::World world;
    // Declared after world, so it is destroyed first, while the world it points to still exists.
    std::unique_ptr<GameState> state;
};

TEST_F(GameStateTest, InitialValues) {
    EXPECT_TRUE(state->HubSystems);
    EXPECT_FALSE(state->PreparedSystems);
    EXPECT_FALSE(state->FightSystems);
    EXPECT_EQ(state->CurrentLevel, 1);
    EXPECT_EQ(state->GetPlayerGold(), 0);
    EXPECT_EQ(state->GetEnemyGold(), 0);
    // NULL_ENTITY is the answer while no enemy base is registered.
    EXPECT_EQ(state->GetEnemyBaseEntity(), GameState::NULL_ENTITY);
    EXPECT_EQ(state->savePathDeck, file("Deck.Save"));
    EXPECT_TRUE(GameState::isNullableEntity(-1));
    EXPECT_FALSE(GameState::isNullableEntity(0));
}

// Each row runs on its own GameState, so gold never carries over between rows. For example, the
// row {remove, 10, -3} raises the purse to 10, tries to remove -3, and expects 10 still there plus
// one error line.
TEST_F(GameStateTest, GoldOperationsRejectNonPositiveAmountsWithTheirLine) {
    struct Case {
        std::function<void(GameState&, int)> op;
        int start, amount;
        bool player;
        int expected;
        const char* rejection;  // null: accepted
    };
    auto add = [](GameState& s, int v) { s.AddPlayerGold(v); };
    auto remove = [](GameState& s, int v) { s.RevomePlayerGold(v); };
    auto addEnemy = [](GameState& s, int v) { s.AddEnemyGold(v); };
    auto removeEnemy = [](GameState& s, int v) { s.RevomeEnemyGold(v); };
    const std::vector<Case> cases = {
        {add, 0, 5, true, 5, nullptr},
        {add, 4, 0, true, 4, "Trying to added minus value for PlayerGold!"},
        {remove, 10, 3, true, 7, nullptr},
        {remove, 10, -3, true, 10, "Trying to remove minus value for PlayerGold!"},
        {addEnemy, 1, 2, false, 3, nullptr},
        {addEnemy, 1, -1, false, 1, "Trying to added minus value for EnemyGold!"},
        {removeEnemy, 3, 5, false, -2, nullptr},  // no clamp at zero
        {removeEnemy, 3, 0, false, 3, "Trying to remove minus value for EnemyGold!"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        GameState s(&world, nullptr, nullptr, nullptr, *engine);
        // A start of 0 is skipped because adding 0 is itself a rejected operation and would log an
        // error.
        if (c.start > 0) (c.player ? add : addEnemy)(s, c.start);
        // Counted after the starting gold is added, since that call logs a coin refresh line of
        // its own.
        const size_t before = engine->log().entries().size();
        c.op(s, c.amount);
        EXPECT_EQ(c.player ? s.GetPlayerGold() : s.GetEnemyGold(), c.expected);
        const auto& entries = engine->log().entries();
        if (c.rejection) {
            // Exactly one new line means that a rejected amount logs its error and does not go on
            // to the coin refresh. The ASSERT also guards the back() calls below it.
            ASSERT_EQ(entries.size(), before + 1);
            EXPECT_EQ(entries.back().level, engine::LogLevel::Error);
            EXPECT_EQ(entries.back().text, c.rejection);
        } else {
            // Accepted: only the coin refresh speaks, and it names what is missing.
            ASSERT_EQ(entries.size(), before + 1);
            EXPECT_NE(entries.back().text.find("no interface entity"), std::string::npos);
        }
    }
}

// The component is added with nothing filled in, so the refresh gets past the entity check and
// stops at Resources. The gold must still be counted: a failed refresh does not undo the purse.
TEST_F(GameStateTest, CoinRefreshNeedsResourcesOnTheInterfaceEntity) {
    const ecs::Entity ui = world.NewEntity();
    world.GetPool<InterfaceComponent>().Add(ui);
    state->InterfaceEntity = ui;
    state->AddPlayerGold(3);
    EXPECT_TRUE(logged("InterfaceComponent.Resources of entity " + std::to_string(ui)));
    EXPECT_EQ(state->GetPlayerGold(), 3);
}

TEST_F(GameStateTest, PlayerBaseRegistry) {
    // A negative number other than -1 is stored as -1, so -7 reads back as -1, and both the write
    // and the read log a line.
    state->SetPlayerBaseEntity(-7);
    EXPECT_TRUE(logged("Write incorrect number for PlayerBaseEntity. Value was match to -1"));
    EXPECT_EQ(state->GetPlayerBaseEntity(), -1);
    EXPECT_TRUE(logged("Get nullable value (-1) for PlayerBaseEntity."));

    state->SetPlayerBaseEntity(0);  // entity 0 is a real entity
    // The log size is compared because reading a valid entity must add no line; the earlier
    // messages are still in the log, so searching for text would prove nothing.
    const size_t before = engine->log().entries().size();
    EXPECT_EQ(state->GetPlayerBaseEntity(), 0);
    EXPECT_EQ(engine->log().entries().size(), before);
}

// The active index starts at -1 and each successful call moves it up by one: a at 0, then b at 1.
TEST_F(GameStateTest, EnemyBasesActivateInRegistrationOrderAndTheFirstStaysTheAnswer) {
    const ecs::Entity a = world.NewEntity(), b = world.NewEntity();
    world.GetPool<BaseTag>().Add(a);
    world.GetPool<BaseTag>().Add(b);
    state->AddEnemyBaseEntity(a);
    state->AddEnemyBaseEntity(b);
    EXPECT_TRUE(logged("Добавили базу в BattleState: " + std::to_string(b)));

    auto& events = world.GetPool<ActivateEnemyBaseEvent>();
    state->ActivateNextEnemyBase();
    EXPECT_TRUE(events.Has(a));
    EXPECT_FALSE(events.Has(b));
    // Removing the event stands in for the system that would consume it, so the next call is
    // checked with a already handled.
    events.Del(a);  // the consumer's delete leaves the base itself
    EXPECT_TRUE(world.GetPool<BaseTag>().Has(a));
    state->ActivateNextEnemyBase();
    EXPECT_TRUE(events.Has(b));
    // Activating b does not change this answer; it stays the first registered base.
    EXPECT_EQ(state->GetEnemyBaseEntity(), a);

    // No third base: an error naming the index, and nothing changes.
    state->ActivateNextEnemyBase();
    // The call tries index 1 + 1 = 2, which is out of range with two bases, and leaves the active
    // index at 1.
    EXPECT_TRUE(logged("no enemy base at index 2 (2 registered)"));
    EXPECT_EQ(state->CurrentActiveEnemyBaseIndex(), 1);
}

// With nothing registered, the first index tried is -1 + 1 = 0, and the failed call leaves the
// index at -1, so it does not count as an activation.
TEST_F(GameStateTest, ActivationWithoutAnyEnemyBaseIsAnErrorNotACrash) {
    state->ActivateNextEnemyBase();
    EXPECT_TRUE(logged("no enemy base at index 0 (0 registered)"));
    EXPECT_EQ(state->CurrentActiveEnemyBaseIndex(), -1);
}

}  // namespace
}  // namespace game::test
