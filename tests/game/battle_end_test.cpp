// The end of a battle: the victory and the defeat on the real interface (panels, the report,
// the settings and their file, the units left on the field), the next scene and the reward cap,
// both ends pending at once, and no purchase once the battle is decided.
#include <nlohmann/json.hpp>

#include "engine/ui/widgets.h"
#include "game/battlefield/buy_card_mb.h"
#include "game/battlefield/components.h"
#include "game/combat/lose_event_system.h"
#include "game/combat/progress_mb.h"
#include "game/combat/win_event_system.h"
#include "game/core/resources_mb.h"
#include "game/core/save_files.h"
#include "game/hub/components.h"
#include "tests/game/interface_fixture.h"

namespace game::test {
namespace {

// Runs the two end-of-battle systems in a group of its own, apart from the scene's schedule, so
// each test decides when an end is handled: startBattle() builds the world, raise() leaves an
// event pending and group->Run() handles it. The helpers then read the outcome from three places:
// death events in the world, reports in the log and the settings file on disk.
class BattleEndTest : public InterfaceFixture {
protected:
    // A battle in scene `buildIndex`: the tutorial over, the fight on, one monster on the field,
    // one on the board and one already dead.
    void startBattle(int buildIndex = 1) {
        Tutorial::CurrentStage = Tutorial::Stage::TutorialsOver;
        start(buildIndex);
        state().PreparedSystems = true;
        state().FightSystems = true;
        state().HubSystems = false;
        // Units here are bare entities told apart by tags alone, without view or health. That is
        // enough to test who gets a death event: only onField has neither OnBoardUnitTag nor
        // DeadTag.
        auto unit = [&] {
            const ecs::Entity e = world().NewEntity();
            world().GetPool<UnitTag>().Add(e);
            return e;
        };
        onField = unit();
        onBoard = unit();
        world().GetPool<OnBoardUnitTag>().Add(onBoard);
        dead = unit();
        world().GetPool<DeadTag>().Add(dead);
        group = std::make_unique<ecs::Systems>(world(), &state());
        // The order of the two Add calls is what makes the victory come first when both ends are
        // pending.
        group->Add(new WinEventSystem());
        group->Add(new LoseEventSystem());
        group->Inject();
        group->Init();
    }
    template <class E>
    void raise() {
        world().GetPool<E>().Add(world().NewEntity());
    }
    // Duplicates are kept, so a unit condemned twice is listed twice. Every death is also checked
    // to pay its gold.
    std::vector<int> dying() {
        std::vector<int> out;
        for (ecs::Entity e : world().Filter<ecs::Inc<DieEvent>>()) {
            EXPECT_FALSE(world().GetPool<DieEvent>().Get(e).WithoutGold);
            out.push_back(world().GetPool<DieEvent>().Get(e).DyingEntity);
        }
        return out;
    }
    // The level-finished reports in the log, in order.
    std::vector<nlohmann::json> reports() {
        // The JSON is searched for inside the entry because other text may stand before it.
        // Everything from its opening brace to the end of the entry is parsed, so nothing may
        // follow it.
        std::vector<nlohmann::json> out;
        for (auto& e : engine->log().entries())
            if (auto at = e.text.find("{\"event\":\"level_finished\""); at != std::string::npos)
                out.push_back(nlohmann::json::parse(e.text.substr(at)));
        return out;
    }
    // Read back from disk, so it can differ from state().Settings.Level when a change was not
    // saved.
    int savedLevel() { return ReadSaveJson(file("Settings.Save"))["Level"].get<int>(); }
    void runFor(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) engine->frame(1.0f / 60);
    }

    ecs::Entity onField = -1, onBoard = -1, dead = -1;
    std::unique_ptr<ecs::Systems> group;
};

TEST_F(BattleEndTest, VictoryOpensTheRewardAdvancesAndSaves) {
    startBattle();
    state().Settings.Level = 4;
    // The time scale, the card holder's position and the active panels start away from their
    // expected end values, so that each reset can be seen.
    engine->time().timeScale = 0.5f;
    InterfaceComponent& u = ui();
    u.HolderCards->object().setActive(true);
    u.HolderCards->setPosition({10, 20, 0});
    u.Resources->object().setActive(true);
    raise<WinEvent>();
    group->Run();

    EXPECT_TRUE(u.RewardPanelHolder->object().activeSelf());
    EXPECT_FALSE(u.Resources->object().activeSelf());
    EXPECT_EQ(world().Filter<ecs::Inc<RewardComponentEvent>>().GetEntitiesCount(), 1);
    EXPECT_EQ(engine->time().timeScale, 1);
    EXPECT_FALSE(state().PreparedSystems);
    EXPECT_FALSE(state().FightSystems);
    EXPECT_TRUE(logged("Ты победил, умничка"));
    EXPECT_EQ(state().Settings.Level, 5);
    EXPECT_EQ(state().Settings.SceneNumber, 2);
    EXPECT_EQ(savedLevel(), 5);
    EXPECT_EQ(ReadSaveJson(file("Settings.Save"))["SceneNumber"], 2);
    // The field unit dies with its bounty; the board and the dead are left alone.
    EXPECT_EQ(dying(), std::vector<int>{onField});
    EXPECT_TRUE(world().Filter<ecs::Inc<WinEvent>>().empty());
    const auto r = reports();
    ASSERT_EQ(r.size(), 1u);
    // The report names the level that was won, 4, although the settings already hold 5 by now.
    EXPECT_EQ(r[0],
              (nlohmann::json{{"event", "level_finished"}, {"levelId", "Level_4"},
                              {"result", "win"}, {"reason", "Play"}, {"enemy", ""},
                              {"gameType", ""}}));

    // The positions are checked only after 1.1 seconds of frames, which leaves time for a gradual
    // return.
    runFor(1.1f);
    EXPECT_EQ(u.HolderCards->position(), u.defaultPosCardHolder);
    EXPECT_EQ(u.Progress->transform().child(0).position(), u.defaultPosProgressHolder);
}

// Scene 1 of 16 plays first; the catalogue has three entries, so new-card rewards stop at 2.
TEST_F(BattleEndTest, NextSceneAndRewardCap) {
    // The rows fit one more card on every third level reached: 2+1=3 raises 0 to 1, 3+1=4 leaves
    // 1, 5+1=6 would raise 2 but meets the cap, and 8+1=9 raises 1 to 2. The scene after 15 is 1,
    // not 0.
    struct Case {
        const char* what;
        int scene, level, maxRewarded;
        int sceneAfter, maxAfter;
    } cases[] = {
        {"level 2 won makes 3: one more card", 1, 2, 0, 2, 1},
        {"level 3 won makes 4: no change", 7, 3, 1, 8, 1},
        {"level 5 won makes 6, cap reached", 14, 5, 2, 15, 2},
        {"the last scene wraps to 1", 15, 8, 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs a fresh engine, world and settings. Tearing down first keeps the calls
        // paired: it ends the set-up made by the test framework, which in turn tears down the last
        // row.
        TearDown();
        SetUp();
        startBattle(c.scene);
        state().Settings.Level = c.level;
        state().Settings.MaxLevelRewardedCard = c.maxRewarded;
        raise<WinEvent>();
        group->Run();
        EXPECT_EQ(state().Settings.Level, c.level + 1);
        EXPECT_EQ(state().Settings.SceneNumber, c.sceneAfter);
        EXPECT_EQ(state().Settings.MaxLevelRewardedCard, c.maxAfter);
        EXPECT_EQ(ReadSaveJson(file("Settings.Save"))["MaxLevelRewardedCard"], c.maxAfter);
    }
}

TEST_F(BattleEndTest, DefeatShowsThePanelAndSavesNothing) {
    startBattle(3);
    state().Settings.Level = 6;
    // Puts 6 in the file, so that the 7 set next exists in memory only and a stray save would
    // show.
    state().SaveGameSetting();
    state().Settings.Level = 7;  // not saved: the defeat must not write it
    InterfaceComponent& u = ui();
    raise<LoseEvent>();
    group->Run();

    EXPECT_TRUE(u.LoseHolder->object().activeSelf());
    EXPECT_FALSE(u.RewardPanelHolder->object().activeSelf());
    EXPECT_FALSE(u.Resources->object().activeSelf());
    EXPECT_TRUE(world().Filter<ecs::Inc<RewardComponentEvent>>().empty());
    EXPECT_FALSE(state().PreparedSystems);
    EXPECT_FALSE(state().FightSystems);
    EXPECT_TRUE(logged("Ты всрал, дружок-пирожок"));
    EXPECT_EQ(state().Settings.Level, 7);
    EXPECT_EQ(savedLevel(), 6);
    EXPECT_EQ(dying(), std::vector<int>{onField});
    const auto r = reports();
    ASSERT_EQ(r.size(), 1u);
    // The levelId follows the level in the settings, 7, while the reason is Level_03 for this
    // battle started in scene 3. A victory gives "Play" as its reason instead.
    EXPECT_EQ(r[0]["levelId"], "Level_7");
    EXPECT_EQ(r[0]["result"], "lose");
    EXPECT_EQ(r[0]["reason"], "Level_03");

    runFor(1.1f);
    EXPECT_EQ(u.LoseHolder->position(), object("Interface/TargetLoseWin").transform().position());
}

// The defeat is raised first but reported second: the order of the systems decides, not that of
// the events. Handling the victory does not cancel the pending defeat, so both panels open.
TEST_F(BattleEndTest, BothEndsInOneRunVictoryFirst) {
    startBattle();
    state().Settings.Level = 2;
    raise<LoseEvent>();
    raise<WinEvent>();
    group->Run();
    const auto r = reports();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]["result"], "win");
    EXPECT_EQ(r[0]["levelId"], "Level_2");
    EXPECT_EQ(r[1]["result"], "lose");
    EXPECT_TRUE(ui().RewardPanelHolder->object().activeSelf());
    EXPECT_TRUE(ui().LoseHolder->object().activeSelf());
    // The victory moved level 2 to 3 and saved it; the defeat after it leaves the file alone.
    EXPECT_EQ(savedLevel(), 3);
    EXPECT_EQ(dying(), (std::vector<int>{onField, onField}));  // the second death is dropped later
}

TEST_F(BattleEndTest, NoPurchaseOnceTheBattleIsDecided) {
    startBattle();
    world().GetPool<PlayableDeckEvent>().Add(world().NewEntity());
    engine->frame(1.0f / 60);
    // A board with one empty slot, reachable through BoardEntity, so that a refused purchase
    // cannot be put down to a missing place.
    engine::SceneObject& board = engine->scene()->createObject("Board");
    engine->scene()->createObject("Slot0", &board.transform());
    const ecs::Entity b = world().NewEntity();
    world().GetPool<ViewComponent>().Add(b).Transform = &board.transform();
    state().BoardEntity = b;
    const int gold = state().GetPlayerGold();
    // Guards the test's meaning: with no gold at hand a purchase could fail for that reason alone.
    ASSERT_GE(gold, 5);

    // The passes depend on their order. The first raises the victory and tries to buy while
    // PreparedSystems is still on and only the event tells of the end. The second handles that
    // same event, after which it is gone and PreparedSystems is off. The purchase must be refused
    // in both states.
    for (bool handled : {false, true}) {
        SCOPED_TRACE(handled ? "after the end was handled" : "while the end is pending");
        if (!handled) raise<WinEvent>();
        if (handled) group->Run();
        ui().BuyCard->BuyUnit(0);
        EXPECT_EQ(state().GetPlayerGold(), gold);
        EXPECT_TRUE(world().Filter<ecs::Inc<MonsterSpawnEvent>>().empty());
    }
}

}  // namespace
}  // namespace game::test
