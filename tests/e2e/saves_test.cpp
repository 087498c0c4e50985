// The executable on an empty data folder, then again on the folder the first run left: the
// three save files appear with their defaults, and the second run loads what the first wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/core/save_files.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::Json;

std::vector<std::string> Keys(const Json& j) {
    std::vector<std::string> k;
    for (auto it = j.begin(); it != j.end(); ++it) k.push_back(it.key());
    return k;
}

using SavesEndToEnd = e2e::GameRun;

TEST_F(SavesEndToEnd, FirstRunCreatesTheSavesAndTheSecondRunLoadsThem) {
    const Json first = run(30, "first");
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

    const Json second = run(30, "second");
    EXPECT_EQ(second["scene"]["build_index"], 1);
    EXPECT_EQ(second["state"]["CurrentLevel"], 3);
    EXPECT_EQ(second["tutorial"]["CurrentStage"], 5);
    EXPECT_EQ(second["state"]["Collection"]["CollectionUnits"][0]["MonsterID"], 4);
    for (const Json& entry : second["log"]) EXPECT_NE(entry["level"], "error") << entry;
}

}  // namespace
