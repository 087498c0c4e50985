// The executable on an empty data folder, then again on the folder the first run left: the
// three save files appear with their defaults, and the second run loads what the first wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "game/core/save_files.h"

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

std::vector<std::string> Keys(const Json& j) {
    std::vector<std::string> k;
    for (auto it = j.begin(); it != j.end(); ++it) k.push_back(it.key());
    return k;
}

class SavesEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("mergefront-e2e-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir / "data");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    Json run(const std::string& name) {
        const fs::path dump = dir / (name + ".json");
        const std::string cmd = std::string("'") + MERGEFRONT_EXE +
                                "' --headless --frames 30 --data-dir '" + (dir / "data").string() +
                                "' --dump '" + dump.string() + "' > '" +
                                (dir / (name + ".out")).string() + "' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(dump);
        EXPECT_TRUE(in) << "no snapshot at " << dump;
        return in ? Json::parse(in) : Json();
    }
    fs::path dir;
};

TEST_F(SavesEndToEnd, FirstRunCreatesTheSavesAndTheSecondRunLoadsThem) {
    const Json first = run("first");
    EXPECT_EQ(first["scene"]["build_index"], 1);

    const Json settings = game::ReadSaveJson(dir / "data" / "Settings.Save");
    EXPECT_EQ(Keys(settings),
              (std::vector<std::string>{"GameVersion", "Level", "SceneNumber", "TutorialStage",
                                        "BaseDeck", "MaxLevelRewardedCard"}));
    EXPECT_EQ(settings["Level"], 1);
    EXPECT_EQ(settings["SceneNumber"], 1);
    EXPECT_EQ(settings["TutorialStage"], 0);
    EXPECT_EQ(settings["MaxLevelRewardedCard"], 2);
    EXPECT_EQ(settings["GameVersion"], first["state"]["Settings"]["GameVersion"]);
    const Json deck = game::ReadSaveJson(dir / "data" / "Deck.Save");
    ASSERT_EQ(deck["DeckPlayer"].size(), 3u);
    EXPECT_EQ(deck["DeckPlayer"][2]["MonsterID"], 0);
    EXPECT_EQ(game::ReadSaveJson(dir / "data" / "Collection.Save")["CollectionUnits"],
              Json::array());
    EXPECT_EQ(first["tutorial"]["CurrentStage"], 0);
    EXPECT_FALSE(first["state"]["HubSystems"]);

    // Progress made elsewhere (a later level, the tutorial over, a card in the collection)
    // must be what the second run starts from.
    Json progressed = settings;
    progressed["Level"] = 3;
    progressed["TutorialStage"] = 5;
    game::WriteSaveFile(dir / "data" / "Settings.Save", game::SaveText(progressed));
    Json collection = {{"CollectionUnits", Json::array({deck["DeckPlayer"][0]})}};
    collection["CollectionUnits"][0]["MonsterID"] = 4;
    game::WriteSaveFile(dir / "data" / "Collection.Save", game::SaveText(collection));

    const Json second = run("second");
    EXPECT_EQ(second["scene"]["build_index"], 1);
    EXPECT_EQ(second["state"]["CurrentLevel"], 3);
    EXPECT_EQ(second["tutorial"]["CurrentStage"], 5);
    EXPECT_EQ(second["state"]["Collection"]["CollectionUnits"][0]["MonsterID"], 4);
    for (const Json& entry : second["log"]) EXPECT_NE(entry["level"], "error") << entry;
}

}  // namespace
