/*
 * Checks how a project's collision matrix decides which layers meet, and how a malformed one is
 * reported. Both tests are tables of cases that go through one helper, which writes a real
 * project.json and loads it from disk. The first asks the loaded project about pairs of layers;
 * the second expects the load to throw and looks for fragments of the message.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/assets.h"
#include "engine/content/project.h"

namespace {

namespace fs = std::filesystem;

// Writes a project file with the given collision matrix (a JSON value, or empty for none) and
// loads it. The folder is per process: ctest runs each test as its own process in parallel.
engine::Project LoadWithMatrix(const std::string& matrix) {
    const fs::path dir =
        fs::temp_directory_path() / ("mergefront-project-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Load reads it. Opening it truncates the last case's file.
    std::ofstream(dir / "project.json")
        << R"({"layers": ["Default", "Ground", "AliveUnit", "OnBoardUnit", "Zone"],)"
        << (matrix.empty() ? "" : "\"collisionMatrix\": " + matrix + ",")
        << R"("scenes": ["Boot"]})";
    return engine::Project::Load(dir);
}

TEST(ProjectTest, CollisionMatrixRowsKeepLayersApart) {
    struct Pair {
        const char* a;
        const char* b;
        bool meet;
    };
    struct Case {
        const char* name;
        const char* matrix;
        std::vector<Pair> pairs;
    };
    // A layer with no row sets no limits, and one row binds both sides. With only Zone: [Default,
    // AliveUnit], Zone and OnBoardUnit stay apart in either order, Zone misses itself because its
    // row omits it, and OnBoardUnit still meets Ground.
    const Case cases[] = {
        {"no matrix: everything meets", "",
         {{"Zone", "OnBoardUnit", true}, {"Zone", "Zone", true}, {"Ground", "Default", true}}},
        {"one row is enough",
         R"({"Zone": ["Default", "AliveUnit"]})",
         {{"Zone", "AliveUnit", true},
          {"AliveUnit", "Zone", true},
          {"Zone", "OnBoardUnit", false},
          {"OnBoardUnit", "Zone", false},
          {"Zone", "Zone", false},
          {"OnBoardUnit", "Ground", true}}},
        {"two rows that agree",
         R"({"Zone": ["AliveUnit", "Zone"], "AliveUnit": ["Zone", "Default", "AliveUnit"]})",
         {{"Zone", "AliveUnit", true},
          {"Zone", "Zone", true},
          {"AliveUnit", "Ground", false},
          {"AliveUnit", "AliveUnit", true},
          {"Ground", "Default", true}}},
        {"an empty row meets nothing", R"({"Ground": []})",
         {{"Ground", "Ground", false}, {"Ground", "Default", false}, {"Zone", "Default", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::Project p = LoadWithMatrix(c.matrix);
        for (const Pair& pair : c.pairs)
            EXPECT_EQ(p.layersMeet(p.layer(pair.a), p.layer(pair.b)), pair.meet)
                << pair.a << " / " << pair.b;
    }
}

TEST(ProjectTest, BrokenCollisionMatrixNamesWhatIsWrong) {
    struct Case {
        const char* matrix;
        const char* message;
    };
    // The misspelt "Defualt" is deliberate: spelt correctly, that row would be valid. The last
    // case fails because both layers have rows that disagree; a row on one side alone is accepted.
    const Case cases[] = {
        {R"(["Zone"])", "\"collisionMatrix\" must map layer names"},
        {R"({"Zones": ["Default"]})", "row 'Zones' is not a layer"},
        {R"({"Zone": "Default"})", "row 'Zone' must be an array"},
        {R"({"Zone": ["Defualt"]})", "row 'Zone' names \"Defualt\", which is not a layer"},
        {R"({"Zone": [3]})", "row 'Zone' names 3"},
        {R"({"Zone": ["AliveUnit"], "AliveUnit": ["Default"]})",
         "row 'Zone' lists 'AliveUnit' but row 'AliveUnit' does not list 'Zone'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.matrix);
        try {
            LoadWithMatrix(c.matrix);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const engine::ContentError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
            EXPECT_NE(what.find("project.json"), std::string::npos) << what;
        }
    }
}

}  // namespace
