// Start-up and the per-frame schedule: the order groups are filled, injected, initialised, run
// and torn down; the mode flags and the tutorial gate read as each step is reached; the save at
// quit.
#include <algorithm>

#include <nlohmann/json.hpp>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ecs/ecs.hpp"
#include "game/core/save_files.h"
#include "game/core/startup.h"
#include "game/core/tutorial.h"
#include "tests/game/fixture.h"

namespace game::test {
namespace {

// Runs scenes in a test engine with probe systems in place of the game's own and compares the
// calls they log with the expected order. SetUp installs a filler that puts two probes into a
// group; loading a scene and running its first frame builds, initialises and runs them, and later
// frames append more run entries. Tests steer a run through onRun hooks, the state's flags or the
// static tutorial stage, then read the log through Only. Hooks must be registered before
// startPlay, because the filler copies them into the probes. The last tests look at save files and
// the opened scene instead.
std::vector<std::string> g_calls;

// Records "new|init|run|destroy:<name>"; runs `onRun` with the shared state when it has one.
struct Probe : ecs::System {
    explicit Probe(std::string n) : name(std::move(n)) { g_calls.push_back("new:" + name); }
    std::string name;
    std::function<void(GameState&)> onRun;
    void Init() override { g_calls.push_back("init:" + name); }
    void Run() override { g_calls.push_back("run:" + name); }
    void Destroy() override { g_calls.push_back("destroy:" + name); }
};
// Gives a probe access to the shared state. The run is recorded before the hook is called, so a
// hook that throws still leaves its run entry, which the exception test relies on.
struct StateProbe : Probe {
    using Probe::Probe;
    ecs::SharedRef<GameState> state{this};
    void Run() override {
        Probe::Run();
        if (onRun) onRun(*state);
    }
};

// Returns the log entries that begin with the prefix, in call order and with the prefix cut off:
// "run:" turns "run:hubSystems.1" into "hubSystems.1". Passing a whole entry yields empty strings,
// whose number still tells how often it occurred.
std::vector<std::string> Only(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& c : g_calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c.substr(prefix.size()));
    return out;
}

class ScheduleTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The log and the tutorial stage outlive a test, so both are reset here. The stage chosen
        // lets the tutorial group run, which the expected run lists below count on.
        g_calls.clear();
        Tutorial::CurrentStage = Tutorial::Stage::TwoBuysMonsters;
        // Two probes per group ("hub.1", "hub.2"); the fixed group's declare no shared object.
        EcsStartup::GroupFiller() = [this](GroupId g, ecs::Systems& s) {
            const std::string base = std::string(GroupName(g)).substr(1);
            for (int i = 1; i <= 2; ++i) {
                const std::string name = base + "." + std::to_string(i);
                // A fixed-time probe is a plain Probe, whose Run ignores onRun, so a hook
                // registered for fixedTimeSystems.1 would never fire.
                Probe* p = g == GroupId::FixedTime ? new Probe(name) : new StateProbe(name);
                if (auto it = onRun.find(name); it != onRun.end()) p->onRun = it->second;
                s.Add(p);
            }
        };
    }
    void TearDown() override {
        // The installed filler captures this fixture, so it has to be replaced before the fixture
        // is gone.
        EcsStartup::GroupFiller() = FillGroup;
        Tutorial::CurrentStage = Tutorial::Stage::TwoBuysMonsters;
        GameFixture::TearDown();
    }
    EcsStartup& startPlay() {
        EXPECT_TRUE(engine->loadSceneNow("Play"));
        engine->frame(0.001f);  // first frame: Start, then the first run
        auto* s = engine->scene()->findObjectOfType<EcsStartup>();
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // Names of the systems that ran in the last frame, in order.
    std::vector<std::string> nextFrameRuns() {
        g_calls.clear();
        engine->frame(0.001f);
        return Only("run:");
    }

    std::map<std::string, std::function<void(GameState&)>> onRun;
};

TEST_F(ScheduleTest, StartupFillsInjectsAndInitialisesInTheGivenOrders) {
    startPlay();
    EXPECT_EQ(Only("new:"), (std::vector<std::string>{
                                "tutorialSystems.1", "tutorialSystems.2", "fixedTimeSystems.1",
                                "fixedTimeSystems.2", "globalInitSystem.1", "globalInitSystem.2",
                                "hubSystems.1", "hubSystems.2", "preparedSystems.1",
                                "preparedSystems.2", "fightSystems.1", "fightSystems.2"}));
    // Every group is initialised whatever the flags say, in injection order.
    EXPECT_EQ(Only("init:"), (std::vector<std::string>{
                                 "fixedTimeSystems.1", "fixedTimeSystems.2", "globalInitSystem.1",
                                 "globalInitSystem.2", "hubSystems.1", "hubSystems.2",
                                 "preparedSystems.1", "preparedSystems.2", "fightSystems.1",
                                 "fightSystems.2", "tutorialSystems.1", "tutorialSystems.2"}));
}

// The game's own tables build every group and a world and state for them. (That start-up
// clears the hub flag is shown by the probes below: none of them sees the hub group run.)
TEST_F(ScheduleTest, RealStartupBuildsEveryGroup) {
    // Replaces the probes from SetUp; this must come before startPlay, since the groups are filled
    // during start-up.
    EcsStartup::GroupFiller() = FillGroup;
    EcsStartup& s = startPlay();
    ASSERT_NE(s.world(), nullptr);
    ASSERT_NE(s.state(), nullptr);
    EXPECT_EQ(s.state()->EcsWorld(), s.world());
    for (GroupId g : kGroupOrder) EXPECT_NE(s.group(g), nullptr) << GroupName(g);
}

// Flags flipped by a system of an earlier group decide, in the same frame, whether the later
// groups run.
TEST_F(ScheduleTest, FlagsAreReadWhenEachStepIsReached) {
    struct Case {
        const char* what;
        const char* flipper;
        std::function<void(GameState&)> flip;
        std::vector<std::string> groupsRun;  // first system of each group that ran
    };
    const std::vector<Case> cases = {
        {"global switches to preparation",
         "globalInitSystem.2",
         [](GameState& s) { s.PreparedSystems = true; },
         {"globalInitSystem", "tutorialSystems", "preparedSystems"}},
        {"global switches to the hub",
         "globalInitSystem.1",
         [](GameState& s) { s.HubSystems = true; },
         {"globalInitSystem", "tutorialSystems", "hubSystems"}},
        {"tutorial starts the fight",
         "tutorialSystems.1",
         [](GameState& s) {
             s.PreparedSystems = true;
             s.FightSystems = true;
         },
         {"globalInitSystem", "tutorialSystems", "preparedSystems", "fightSystems"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        onRun.clear();
        onRun[c.flipper] = c.flip;
        g_calls.clear();
        startPlay();  // a fresh scene, a fresh state with every flag off after start-up
        std::vector<std::string> groups;
        // Collapses neighbouring entries of one group: globalInitSystem.1, globalInitSystem.2,
        // tutorialSystems.1 becomes globalInitSystem, tutorialSystems. A group that ran again
        // later in the frame would appear twice and fail the comparison.
        for (auto& r : Only("run:")) {
            const std::string g = r.substr(0, r.find('.'));
            if (groups.empty() || groups.back() != g) groups.push_back(g);
        }
        EXPECT_EQ(groups, c.groupsRun);
    }
}

TEST_F(ScheduleTest, FightFlagClearedByPreparationSkipsTheFightInThatFrame) {
    // Does not fire during startPlay, because the preparation group is still switched off then; it
    // first runs in the frame after both flags are set.
    onRun["preparedSystems.1"] = [](GameState& s) { s.FightSystems = false; };
    EcsStartup& s = startPlay();
    s.state()->PreparedSystems = true;
    s.state()->FightSystems = true;
    auto runs = nextFrameRuns();
    EXPECT_EQ(std::count(runs.begin(), runs.end(), "fightSystems.1"), 0);
    // The second preparation probe still runs: clearing the fight flag skips the later group and
    // does not cut short the one in progress.
    EXPECT_EQ(std::count(runs.begin(), runs.end(), "preparedSystems.2"), 1);
}

TEST_F(ScheduleTest, TutorialGroupRunsUpToStageFourOnly) {
    EcsStartup& s = startPlay();
    (void)s;
    // Stage 4 still runs the group and stage 5 does not. Going back to 0 brings it back, so the
    // gate is read anew for each frame and does not latch.
    for (auto [stage, runs] : {std::pair{4, true}, std::pair{5, false}, std::pair{0, true}}) {
        Tutorial::CurrentStage = static_cast<Tutorial::Stage>(stage);
        auto r = nextFrameRuns();
        EXPECT_EQ(std::count(r.begin(), r.end(), "tutorialSystems.1") == 1, runs)
            << "stage " << stage;
        // The frames up to here add up to at most 0.004 s, less than one 0.02 s fixed step, so the
        // global group leads the list.
        EXPECT_EQ(r.front(), "globalInitSystem.1");
    }
}

TEST_F(ScheduleTest, FixedStepRunsTheFixedGroupOnlyAndIgnoresTheFlags) {
    startPlay();
    g_calls.clear();
    engine->frame(0.05f);  // two or three fixed steps of 0.02 s
    // The flags are all off after start-up, yet the fixed group steps: 0.05 s holds two whole
    // steps of 0.02 s, hence at least two entries.
    const auto runs = Only("run:fixedTimeSystems.1");
    EXPECT_GE(runs.size(), 2u);
    auto frameRuns = nextFrameRuns();
    EXPECT_EQ(std::count(frameRuns.begin(), frameRuns.end(), "hubSystems.1"), 0);
}

TEST_F(ScheduleTest, ExceptionStopsTheRestOfTheFrame) {
    onRun["globalInitSystem.1"] = [](GameState&) { throw std::runtime_error("probe failed"); };
    startPlay();
    auto runs = nextFrameRuns();
    // The hook already threw in the first frame and the probe runs again here, so an exception
    // ends that frame's run without escaping frame() or switching the schedule off. The second
    // global probe and the tutorial group are what gets cut.
    EXPECT_EQ(runs, std::vector<std::string>{"globalInitSystem.1"});
    EXPECT_TRUE(logged("probe failed"));
}

TEST_F(ScheduleTest, SceneLoadTearsGroupsDownInInjectionOrderAndRebuilds) {
    startPlay();
    g_calls.clear();
    ASSERT_TRUE(engine->loadSceneNow("Second"));
    EXPECT_EQ(
        Only("destroy:"),
        (std::vector<std::string>{"fixedTimeSystems.1", "fixedTimeSystems.2", "globalInitSystem.1",
                                  "globalInitSystem.2", "hubSystems.1", "hubSystems.2",
                                  "preparedSystems.1", "preparedSystems.2", "fightSystems.1",
                                  "fightSystems.2", "tutorialSystems.1", "tutorialSystems.2"}));
    engine->frame(0.001f);
    auto* next = engine->scene()->findObjectOfType<EcsStartup>();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->world(), nullptr);
    // The log was last cleared before the load, so these 12 entries, six groups of two probes, all
    // come from the new scene.
    EXPECT_EQ(Only("init:").size(), 12u);
}

TEST_F(ScheduleTest, QuitSavesCollectionAndDeckButNotSettings) {
    EcsStartup& s = startPlay();
    s.state()->Deck.DeckPlayer[0].MonsterID = MonstersID::Value::Vuvov;
    s.state()->Collection.CollectionUnits.resize(2);
    // Changed in memory alone: the settings file is expected to still hold level 1 after shutdown,
    // while the deck and collection changes above reach the disk.
    s.state()->Settings.Level = 9;
    engine->shutdown();
    EXPECT_EQ(ReadSaveJson(file("Deck.Save"))["DeckPlayer"][0]["MonsterID"], 1);
    EXPECT_EQ(ReadSaveJson(file("Collection.Save"))["CollectionUnits"].size(), 2u);
    EXPECT_EQ(ReadSaveJson(file("Settings.Save"))["Level"], 1);
}

TEST_F(ScheduleTest, BootOpensTheSceneTheSettingsName) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> prepare;
        int scene;
    };
    auto settingsWith = [](int sceneNumber, const char* version) {
        auto s = GameSettings::Defaults(version);
        s.SceneNumber = sceneNumber;
        return SaveText(ToJson(s));
    };
    const std::vector<Case> cases = {
        {"first run", [](const std::filesystem::path&) {}, 1},
        {"saved scene",
         [&](const std::filesystem::path& dir) {
             WriteSaveFile(dir / "Settings.Save", settingsWith(2, "0.1.0"));
         },
         2},
        {"another version's file, read without a version check",
         [&](const std::filesystem::path& dir) {
             WriteSaveFile(dir / "Settings.Save", settingsWith(2, "9.9.9"));
         },
         2},
        {"scene outside the build list",
         [&](const std::filesystem::path& dir) {
             WriteSaveFile(dir / "Settings.Save", settingsWith(7, "0.1.0"));
         },
         1},
        {"damaged file, good backup",
         [&](const std::filesystem::path& dir) {
             // The second write pushes the first one's content into the backup. Once the main file
             // is junk, scene 3 can come from the backup alone: 2 would be the lost content and 1
             // the fallback.
             WriteSaveFile(dir / "Settings.Save", settingsWith(3, "0.1.0"));
             WriteSaveFile(dir / "Settings.Save", settingsWith(2, "0.1.0"));
             std::ofstream(dir / "Settings.Save", std::ios::trunc) << "junk";
         },
         3},
        {"damaged file, no backup",
         [&](const std::filesystem::path& dir) {
             std::ofstream(dir / "Settings.Save", std::ios::trunc) << "junk";
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A backup left by an earlier case would change the result, above all for the damaged file
        // that must have none, so the folder starts empty.
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        c.prepare(data);
        EcsStartup::GroupFiller() = FillGroup;
        ASSERT_TRUE(engine->loadSceneNow(0));
        engine->frame(0.001f);  // GameStart.Start asks for the scene at the end of the frame
        ASSERT_NE(engine->scene(), nullptr);
        EXPECT_EQ(engine->scene()->buildIndex(), c.scene);
    }
}

}  // namespace
}  // namespace game::test
