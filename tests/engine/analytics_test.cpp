// Analytics events: one JSON object per line in the data folder's analytics.jsonl, and a log line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "engine/analytics/analytics.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

// A file that doesn't exist gives an empty list, because getline fails at once; a line that isn't
// valid JSON makes the parse throw, which fails the test.
std::vector<Json> ReadLines(const std::filesystem::path& file) {
    std::vector<Json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
    return out;
}

TEST(Analytics, EventsAreAppendedAsJsonLinesAtFrameEndAndAtShutdown) {
    const std::filesystem::path data = ::testing::TempDir() + "/analytics_test";
    // Events are appended, so lines left by an earlier run would upset the counts of 1 and 2
    // below.
    std::filesystem::remove_all(data);
    const auto file = data / "analytics.jsonl";
    EngineConfig cfg;
    cfg.contentDir = std::string(MERGEFRONT_TEST_CONTENT_DIR) + "/ui";
    cfg.dataDir = data;
    cfg.consoleLog = false;
    {
        Engine engine(cfg);
        InstallUi(engine);
        ASSERT_TRUE(engine.loadSceneNow("Empty"));
        Analytics& a = *engine.service<Analytics>();
        a.LevelStart("Level_3", true, "", "Level_03");
        EXPECT_FALSE(std::filesystem::exists(file));  // queued, not written during the frame
        engine.frame(1 / 60.0f);
        // Read while the engine still runs, so the frame must have flushed the line and not just
        // buffered it.
        ASSERT_EQ(ReadLines(file).size(), 1u);
        a.LevelFinished("Level_3", LevelFinishedResult::lose, "Level_03", "", "");
        // Checked before any further frame: the log line appears with the call itself, while the
        // file line waits.
        EXPECT_TRUE(engine.log().contains(
            R"(analytics: {"event":"level_finished","levelId":"Level_3","result":"lose","reason":"Level_03","enemy":"","gameType":""})"));
    }  // shut down without another frame: the queued event is still written
    auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 2u);
    // Comparing the dumped text pins the order of the keys as well as their values.
    EXPECT_EQ(
        lines[0].dump(),
        R"({"event":"level_start","levelId":"Level_3","measureFrameRate":true,"skin":"","gameType":"Level_03"})");
    EXPECT_EQ(lines[1]["event"], "level_finished");
    EXPECT_EQ(lines[1]["result"], "lose");
}

}  // namespace
