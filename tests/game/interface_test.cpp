// The interface set-up: its log lines, the references it stores, the rest positions it records,
// and the two layouts it leaves the screen in (first tutorial battle and hub).
#include <algorithm>
#include <fstream>

#include "engine/ui/widgets.h"
#include "game/combat/progress_mb.h"
#include "game/core/resources_mb.h"
#include "game/game.h"
#include "game/hub/panels.h"
#include "game/tutorial/components.h"
#include "tests/game/interface_fixture.h"

namespace game::test {
namespace {

using Vec3 = engine::Vec3;

// Adds nothing to the fixture; the type only gives these tests a suite name of their own.
class InterfaceTest : public InterfaceFixture {};

TEST_F(InterfaceTest, SetUpLogsItsStepsInOrderAndFillsEveryReference) {
    // The stage has to be in place before start(), because the interface is set up within the
    // frame that start() runs.
    Tutorial::CurrentStage = Tutorial::Stage::OpenCollection;
    start();

    const std::vector<std::string> steps = {"New Entity",
                                            "Write Interface Entity in game state",
                                            "Add Interface Entity in Interface Component",
                                            "FindObjects",
                                            "InitDeck",
                                            "InitBiom",
                                            "RunInitMethods",
                                            "InitCollections",
                                            "InitInterfaceDefaultPoses",
                                            "SetDisableInterfaceElements",
                                            "InitTutorialsElements",
                                            "Add Player Gold",
                                            "Check Tutorial"};
    // Keeps only the warnings that are step names, so unrelated warnings do no harm. The whole
    // lists are then compared: a step that is missing, logged twice or out of order fails the
    // test.
    std::vector<std::string> seen;
    for (const auto& w : warnings())
        if (std::find(steps.begin(), steps.end(), w) != steps.end()) seen.push_back(w);
    EXPECT_EQ(seen, steps);

    InterfaceComponent& u = ui();
    EXPECT_EQ(world().GetPool<TutorialComponent>().Has(state().InterfaceEntity), true);
    const struct {
        engine::Transform* node;
        const char* path;
    } nodes[] = {
        {u.HolderCards, "Interface/BuyCards"},
        {u.Hide, "Interface/Hide"},
        {u.CollectionMenu, "Interface/Collection"},
        {u.CollectionHolder, "Interface/Collection/CollectionPanel/Scroll/Cards"},
        {u.DeckHolder, "Interface/Collection/Deck"},
        {u.Back, "Interface/Back"},
        {u.RewardHolder, "Interface/Reward"},
        {u.LoseHolder, "Interface/Lose/Body"},
        {u.RewardPanelHolder, "Interface/RewardPanel"},
        {u.MenuHolder, "Interface/Menu"},
        {u.RemoveHolder, "Interface/Collection/Remove"},
        {u.AttentionHolder, "Interface/Menu/Attention"},
        {u.BiomHolder, "Interface/Biom/Body"},
        {u.TargetBack, "Interface/TargetBack"},
        {u.TargetCollection, "Interface/TargetCollection"},
        {u.TargetDeck, "Interface/TargetDeck"},
        {u.TargetCollectionButton, "Interface/TargetCollectionName"},
        {u.TargetPlayButton, "Interface/TargetPlayButton"},
        {u.TargetCardPanel, "Interface/TargetCardPanel"},
        {u.TargetLoseWin, "Interface/TargetLoseWin"},
        {u.TargetProgressBar, "Interface/TargetProgress"},
        {u.TargetBiom, "Interface/TargetBiom"},
    };
    // Compares addresses, so a reference to some other node fails even if that node has the same
    // name or position. The trace names the path at fault.
    for (const auto& n : nodes) {
        SCOPED_TRACE(n.path);
        EXPECT_EQ(n.node, &object(n.path).transform());
    }
    EXPECT_EQ(&u.Progress->object(), &object("Interface/Progress"));
    EXPECT_EQ(&u.Resources->object(), &object("Interface/Resources"));
    EXPECT_EQ(&u.DevelopPanel->object(), &object("Interface/Develop"));
    EXPECT_NE(u.MainCanvas, nullptr);
    EXPECT_TRUE(u.CollectionCards.empty());
    // The scene has no battlefield, which the battle set-up reports; the interface is complete.
    for (const auto& e : engine->log().texts(engine::LogLevel::Error))
        EXPECT_EQ(e.find("nterface"), std::string::npos) << e;
}

// The deck and biome panels are already sliding to their menu places when the positions are
// recorded: the recorded values are still the scene's.
TEST_F(InterfaceTest, DefaultPositionsAreTheScenePositions) {
    // With the tutorial over, set-up ends in the hub, where the deck and biome panels start to
    // move at once.
    Tutorial::CurrentStage = Tutorial::Stage::TutorialsOver;
    start();
    InterfaceComponent& u = ui();
    EXPECT_EQ(u.defaultPosCardHolder, Vec3(0, -1000, 0));
    EXPECT_EQ(u.defaultPosProgressHolder, Vec3(0, 1200, 0));
    EXPECT_EQ(u.defaultPosRemoveButton, Vec3(0, -700, 0));
    EXPECT_EQ(u.defaultPosCollectionButton, Vec3(300, 200, 0));
    EXPECT_EQ(u.defaultPosPlayButton, Vec3(100, 200, 0));
    EXPECT_EQ(u.defaultPosCollection, Vec3(-900, 0, 0));
    // The deck rests at y -400 and slides to -300, the biome panel goes from x 800 to 200. A
    // position recorded after the slide had begun would lie between those values and fail here.
    EXPECT_EQ(u.deafaultPosDeck, Vec3(0, -400, 0));
    EXPECT_EQ(u.deafaultPosBack, Vec3(-50, 900, 0));
    EXPECT_EQ(u.deafaultPosBiom, Vec3(800, 0, 0));

    // 90 frames of 1/60 s make 1.5 s, enough for both slides to end; the positions must then equal
    // the targets exactly.
    for (int i = 0; i < 90; ++i) engine->frame(1.0f / 60);
    EXPECT_EQ(u.DeckHolder->position(), Vec3(0, -300, 0));  // TargetDeck
    EXPECT_EQ(u.BiomHolder->position(), Vec3(200, 0, 0));   // TargetBiom
}

TEST_F(InterfaceTest, BothLayouts) {
    // One start-up: the stage it begins at, the system groups that must be on, how many level
    // starts the log must hold, and the nodes that must be shown or hidden.
    struct Case {
        const char* what;
        Tutorial::Stage stage;
        bool hub, prepared;
        int levelStarts;
        std::vector<std::string> shown, hidden;
    };
    // These stay hidden in whichever layout is chosen, so they are checked for every case.
    const std::vector<std::string> alwaysHidden = {
        "Interface/RewardPanel",    "Interface/Lose/Body",      "Interface/Reward",
        "Interface/Menu/Attention", "Interface/Back",           "Interface/Develop",
        "Interface/Tutorial/Hand",  "Interface/Tutorial/Focus", "Interface/Tutorial/Message"};
    // Of these stages only TwoBuysMonsters goes straight into a battle, which is why it alone
    // expects a level start; the other two wait in the hub for the player.
    const Case cases[] = {
        {"first tutorial battle",
         Tutorial::Stage::TwoBuysMonsters,
         false,
         true,
         1,
         {"Interface/BuyCards", "Interface/Resources"},
         {"Interface/Hide", "Interface/Menu", "Interface/Collection/Deck", "Interface/Biom/Body"}},
        {"hub",
         Tutorial::Stage::MergeMonsters,
         true,
         false,
         0,
         {"Interface/Menu", "Interface/Hide", "Interface/Biom/Body", "Interface/Collection/Deck"},
         {"Interface/BuyCards", "Interface/Resources"}},
        {"hub after the tutorial",
         Tutorial::Stage::TutorialsOver,
         true,
         false,
         0,
         {"Interface/Menu"},
         {"Interface/BuyCards"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own engine and log, or level starts from the case before would be
        // counted again. The test framework has already called SetUp once and calls TearDown after
        // the last case, so tearing down first keeps the calls paired.
        TearDown();
        SetUp();
        // Must follow SetUp, which resets the tutorial state.
        Tutorial::CurrentStage = c.stage;
        start();
        EXPECT_EQ(state().HubSystems, c.hub);
        EXPECT_EQ(state().PreparedSystems, c.prepared);
        EXPECT_FALSE(state().FightSystems);
        // The starting gold is the same in both layouts, and the counter must show it although the
        // hub hides the resources panel.
        EXPECT_EQ(state().GetPlayerGold(), 20);
        EXPECT_EQ(ui().Resources->_playerCoinAmount->text, "20");
        EXPECT_EQ(levelStarts(), c.levelStarts);
        for (const auto& p : c.shown) EXPECT_TRUE(object(p).activeSelf()) << p;
        for (const auto& p : c.hidden) EXPECT_FALSE(object(p).activeSelf()) << p;
        for (const auto& p : alwaysHidden) EXPECT_FALSE(object(p).activeSelf()) << p;
    }
}

// Stage 0 lays the battle deck out on the next run of the prepared group and slides the battle
// panels in; the level start names the level and the scene.
TEST_F(InterfaceTest, FirstTutorialBattleLaysTheDeckOutAndReportsTheLevel) {
    // No stage is set, so the test runs at the one that ResetForTests leaves.
    start();
    engine->frame(1.0f / 60);
    // This loop checks the content of the entries it finds and would pass if there were none; the
    // count at the end of the test makes sure there is exactly one.
    for (auto& e : engine->log().entries())
        if (e.text.find("level_start") != std::string::npos) {
            // The three fields are matched as one string, so their order and the empty skin matter
            // too.
            EXPECT_NE(
                e.text.find("\"levelId\":\"Level_1\",\"measureFrameRate\":true,\"skin\":\"\""),
                std::string::npos)
                << e.text;
            EXPECT_NE(e.text.find("\"gameType\":\"Play\""), std::string::npos) << e.text;
        }
    EXPECT_EQ(object("Interface/BuyCards/CardSlot0").transform().childCount(), 1);
    for (int i = 0; i < 90; ++i) engine->frame(1.0f / 60);
    EXPECT_EQ(ui().HolderCards->position(), Vec3(0, -600, 0));
    EXPECT_EQ(object("Interface/Progress/Bar").transform().position(), Vec3(0, 800, 0));
    // Counted after the slides, so a second report sent while the panels move would also fail.
    EXPECT_EQ(levelStarts(), 1);
}

// Set-up stops at the step whose object is missing; the last warning names that step.
TEST_F(InterfaceTest, AMissingTargetStopsSetUpAtItsStep) {
    Tutorial::CurrentStage = Tutorial::Stage::TutorialsOver;
    // Loads the scene directly instead of through start(), because the target has to be switched
    // off between the load and the first frame.
    ASSERT_TRUE(engine->loadSceneNow(1));
    // Deactivating is enough to make the target missing: the lookup finds active objects only, as
    // the logged message says.
    engine->scene()->findByPath("Interface/TargetBiom")->setActive(false);
    engine->frame(1.0f / 60);
    // InitBiom comes right after InitDeck in the step order, so set-up ended before it was logged.
    EXPECT_EQ(warnings().back(), "InitDeck");
    EXPECT_TRUE(logged("no active object named \"TargetBiom\""));
}

TEST(ProgressBar, ShareOfTheTotalHealth) {
    // The share is ours / (ours + enemy): 30 and 10 give 30 / 40 = 0.75. With both at 0 there is
    // nothing to divide by, and the bar stands in the middle at 0.5. Whole amounts are written
    // without a decimal point, while 7.5 keeps its fraction.
    struct Case {
        float ours, enemy, share;
        const char *ourText, *enemyText;
    } cases[] = {{30, 10, 0.75f, "30", "10"},
                 {100, 100, 0.5f, "100", "100"},
                 {0, 0, 0.5f, "0", "0"},
                 {7.5f, 0, 1.0f, "7.5", "0"}};
    // This test has no fixture, so it makes its own engine and data folder and removes the folder
    // at the end.
    auto dir = FreshFolder();
    engine::EngineConfig cfg;
    cfg.contentDir = kInterfaceContent;
    cfg.dataDir = dir;
    cfg.consoleLog = false;
    engine::Engine eng(cfg);
    InstallServices(eng);
    // The scene serves only as a place to create the bar's objects in.
    ASSERT_TRUE(eng.loadSceneNow(0));
    auto& o = eng.scene()->createObject("Bar");
    auto& bar = o.addComponent<ProgressMB>();
    // The bar is created in code, so its slider and both texts are connected by hand before the
    // first update.
    bar._slider = &o.addComponent<engine::Slider>();
    bar._ourHealthAmount = &eng.scene()->createObject("Ours").addComponent<engine::Text>();
    bar._enemyHealthAmount = &eng.scene()->createObject("Theirs").addComponent<engine::Text>();
    // One bar serves all cases, so each update must replace the share and both texts of the one
    // before.
    for (const Case& c : cases) {
        bar.UpdateHealth(c.ours, c.enemy);
        EXPECT_FLOAT_EQ(bar._slider->value, c.share) << c.ours << " / " << c.enemy;
        EXPECT_EQ(bar._ourHealthAmount->text, c.ourText);
        EXPECT_EQ(bar._enemyHealthAmount->text, c.enemyText);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace game::test
