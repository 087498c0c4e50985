// The tutorial's stage state: moving from stage to stage, in memory and in the settings file,
// and the per-stage flags.
#include "game/core/tutorial.h"

#include <nlohmann/json.hpp>
#include "ecs/ecs.hpp"
#include "game/core/game_state.h"
#include "game/core/save_files.h"
#include "tests/game/fixture.h"

namespace game::test {
namespace {

// Stage and flags are static members of Tutorial, so they outlive a test; the fixture resets them
// on both sides of each test and builds a fresh GameState for the settings.
class TutorialTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Tutorial::ResetForTests();
        // Built after the reset, so nothing left by an earlier test is current while the state is
        // constructed.
        state = std::make_unique<GameState>(&world, nullptr, nullptr, nullptr, *engine);
    }
    void TearDown() override {
        // The state was built on the engine and the world, so it goes before the base fixture is
        // torn down.
        state.reset();
        Tutorial::ResetForTests();
        GameFixture::TearDown();
    }
    // Parses the file anew on each call, so it shows what was written to disk, whereas
    // state->Settings shows only memory.
    int savedStage() { return ReadSaveJson(file("Settings.Save"))["TutorialStage"].get<int>(); }

    ecs::World world;
    std::unique_ptr<GameState> state;
};

// The last row repeats MergeMonsters with save on: the argument decides the write, not the stage.
// The row before it left 5 in the file, so this one must bring it down to 2.
TEST_F(TutorialTest, SetNextStageFromEveryStage) {
    struct Case {
        Tutorial::Stage from;
        bool save;
        int next;
        const char* name;
    } cases[] = {
        {Tutorial::Stage::TwoBuysMonsters, false, 1, "MergeMonsters"},
        {Tutorial::Stage::MergeMonsters, false, 2, "DragAndDropMonster"},
        {Tutorial::Stage::DragAndDropMonster, false, 3, "OpenCollection"},
        {Tutorial::Stage::OpenCollection, false, 4, "DragAndDropNewCardInDeck"},
        {Tutorial::Stage::DragAndDropNewCardInDeck, true, 5, "TutorialsOver"},
        {Tutorial::Stage::MergeMonsters, true, 2, "DragAndDropMonster"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.from));
        const int before = savedStage();
        Tutorial::CurrentStage = c.from;
        // Emptied per row, since the checks below expect exactly one entry.
        engine->log().clearEntries();
        Tutorial::SetNextStage(*state, c.save);
        EXPECT_EQ(static_cast<int>(Tutorial::CurrentStage), c.next);
        EXPECT_EQ(state->Settings.TutorialStage, c.next);
        EXPECT_EQ(savedStage(), c.save ? c.next : before);
        ASSERT_EQ(engine->log().entries().size(), 1u);
        EXPECT_EQ(engine->log().entries()[0].level, engine::LogLevel::Info);
        EXPECT_EQ(engine->log().entries()[0].text, std::string("Change stage on ") + c.name);
    }
}

TEST_F(TutorialTest, SetNextStageWhenOverOnlyWarns) {
    // 5 is TutorialsOver and 7 lies beyond the enum; both count as over and must stay unchanged,
    // even with saving requested.
    for (int stage : {5, 7}) {
        Tutorial::LoadCurrentStage(stage);
        state->Settings.TutorialStage = stage;
        engine->log().clearEntries();
        Tutorial::SetNextStage(*state, true);
        EXPECT_EQ(static_cast<int>(Tutorial::CurrentStage), stage);
        EXPECT_EQ(state->Settings.TutorialStage, stage);
        EXPECT_EQ(savedStage(), 0);  // not written
        EXPECT_EQ(engine->log().texts(engine::LogLevel::Warning),
                  std::vector<std::string>{"You try set next tutorial stage on last stage."});
        EXPECT_TRUE(Tutorial::isOver());
    }
}

TEST_F(TutorialTest, FlagHolders) {
    // The third call must not count: the value stops at 2, the number of purchases that ends the
    // buying stage.
    for (int i = 0; i < 3; ++i) Tutorial::TwoBuysMonsters::AddSpawn();
    EXPECT_EQ(Tutorial::TwoBuysMonsters::GetSpawnsValue(), 2);

    using Card = Tutorial::DragAndDropNewCardInDeck;
    Card::SetCardIsDragged();
    EXPECT_TRUE(Card::isDragged());
    // Dragged and dropped back exclude each other: setting one clears the other, so the card can
    // be picked up again.
    Card::SetCardIsDroppedBack();
    EXPECT_FALSE(Card::isDragged());
    EXPECT_TRUE(Card::isDroppedBack());
    Card::SetCardIsDragged();
    EXPECT_FALSE(Card::isDroppedBack());
    Card::SetCardIsDroppedInDeck();
    EXPECT_FALSE(Card::isDragged());
    EXPECT_TRUE(Card::isDroppedInDeck());

    // The merge flag was never set and no stage change was made, so both still show their reset
    // values.
    const engine::Json j = Tutorial::ToJson();
    EXPECT_EQ(j["TwoBuysMonsters"]["_SpawnsCurrentValue"], 2);
    EXPECT_EQ(j["DragAndDropNewCardInDeck"]["_cardIsDroppedInDeck"], true);
    EXPECT_EQ(j["MergeMonsters"]["_monstersIsMerged"], false);
    EXPECT_EQ(j["CurrentStage"], 0);
}

}  // namespace
}  // namespace game::test
