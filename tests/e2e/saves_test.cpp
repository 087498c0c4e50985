// The executable on an empty data folder, then again on the folder the first run left: the
// three save files appear with their defaults, and the second run loads what the first wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/core/nrbf.h"
#include "game/core/save_files.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::Json;
namespace fs = std::filesystem;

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

// A player's saves after a few wins: a level-3 Tinki in deck slot 0, a collection of two.
class SavedPlayer : public e2e::GameRun {
protected:
    void writeSaves(bool settings = true) {
        game::Deck deck;
        deck.DeckPlayer[0].MonsterID = game::MonstersID::Value::Tinki;
        deck.DeckPlayer[0].LevelCard = 3;
        deck.DeckPlayer[0].Health = 40;
        game::WriteSaveFile(file("Deck.Save"), game::SaveText(game::ToJson(deck)));
        game::Collection collection;
        collection.CollectionUnits.resize(2);
        collection.CollectionUnits[0].MonsterID = game::MonstersID::Value::Bable;
        collection.CollectionUnits[1].MonsterID = game::MonstersID::Value::Slev;
        game::WriteSaveFile(file("Collection.Save"), game::SaveText(game::ToJson(collection)));
        if (!settings) return;
        game::GameSettings s = game::GameSettings::Defaults("0.0.1");
        s.Level = 5;
        s.SceneNumber = 2;
        s.TutorialStage = 5;
        s.BaseDeck = true;
        game::WriteSaveFile(file("Settings.Save"), game::SaveText(game::ToJson(s)));
    }
    std::string file(const std::string& name) const { return (dir / "data" / name).string(); }
    // Slot 0 is still the Tinki, in the file and in its backup, and the collection is whole.
    void expectCardsKept() {
        for (const std::string f : {"Deck.Save", "Deck.Save.bak"}) {
            SCOPED_TRACE(f);
            ASSERT_TRUE(fs::exists(file(f)));
            const Json slot = game::ReadSaveJson(file(f))["DeckPlayer"][0];
            EXPECT_EQ(slot["MonsterID"], 2);
            EXPECT_EQ(slot["LevelCard"], 3);
        }
        for (const std::string f : {"Collection.Save", "Collection.Save.bak"}) {
            SCOPED_TRACE(f);
            ASSERT_TRUE(fs::exists(file(f)));
            EXPECT_EQ(game::ReadSaveJson(file(f))["CollectionUnits"].size(), 2u);
        }
    }
};

// Settings that fall back to their defaults say the starting card was never given; the deck
// that loaded fine must not get it over its slot 0 (nor lose it from the backup, since the deck
// is written twice in a run).
TEST_F(SavedPlayer, SettingsCutShortDoNotCostTheDeckItsFirstCard) {
    writeSaves();
    fs::resize_file(file("Settings.Save"), 40);
    const Json snap = run(5, "cut");
    EXPECT_EQ(snap["state"]["Deck"]["DeckPlayer"][0]["MonsterID"], 2);
    EXPECT_TRUE(snap["state"]["Settings"]["BaseDeck"]);
    expectCardsKept();
}

TEST_F(SavedPlayer, MissingSettingsBesideTheCardsIsNotAFirstRun) {
    writeSaves(false);
    const Json snap = run(5, "missing");
    EXPECT_EQ(snap["state"]["Deck"]["DeckPlayer"][0]["MonsterID"], 2);
    EXPECT_EQ(snap["state"]["Collection"]["CollectionUnits"].size(), 2u);
    bool warned = false;
    for (const Json& e : snap["log"])
        warned = warned || e["text"].get<std::string>().find("Settings.Save' is missing") !=
                               std::string::npos;
    EXPECT_TRUE(warned);
    expectCardsKept();
}

// The set-aside of a damaged settings file interrupted by a crash leaves the file missing and
// its backup good: boot and the play scene both take the backup's progress.
TEST_F(SavedPlayer, MissingSettingsComeBackFromTheirBackup) {
    writeSaves();
    writeSaves();
    fs::rename(file("Settings.Save"), file("Settings.Save.damaged"));
    const Json snap = run(5, "restored");
    EXPECT_EQ(snap["scene"]["build_index"], 2);
    EXPECT_EQ(snap["state"]["CurrentLevel"], 5);
    EXPECT_EQ(game::ReadSaveJson(file("Settings.Save"))["Level"], 5);
}

// A damaged settings file is reported once (by the play scene that sets it aside), naming it.
TEST_F(SavedPlayer, DamagedSettingsAreReportedOnce) {
    writeSaves();
    writeSaves();
    std::ofstream(file("Settings.Save"), std::ios::trunc) << "torn";
    const Json snap = run(5, "damaged");
    EXPECT_EQ(snap["scene"]["build_index"], 2);  // boot took the backup too
    int reports = 0;
    for (const Json& e : snap["log"])
        if (e["level"] == "error") {
            ++reports;
            EXPECT_NE(e["text"].get<std::string>().find(file("Settings.Save")), std::string::npos)
                << e;
        }
    EXPECT_EQ(reports, 1);
}

// Boot's complaint about the scene a settings file names says which file it read: the file
// itself, or its backup when the file is damaged (reported once, by the play scene).
TEST_F(SavedPlayer, BootNamesTheFileWhoseSceneItCannotOpen) {
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "from the backup" : "from the file");
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        writeSaves();
        Json settings = game::ReadSaveJson(file("Settings.Save"));
        settings["SceneNumber"] = 99;
        game::WriteSaveFile(file("Settings.Save"), game::SaveText(settings));
        if (damaged) {
            writeSaves();  // the scene-99 file becomes the backup
            std::ofstream(file("Settings.Save"), std::ios::trunc) << "torn";
        }
        const Json snap = run(5, damaged ? "scene-bak" : "scene");
        EXPECT_EQ(snap["scene"]["build_index"], 1);
        const std::string named = file(damaged ? "Settings.Save.bak" : "Settings.Save");
        int boot = 0, errors = 0;
        for (const Json& e : snap["log"]) {
            if (e["level"] != "error") continue;
            ++errors;
            const std::string text = e["text"];
            if (text.find("names scene 99") == std::string::npos) continue;
            ++boot;
            EXPECT_NE(text.find("'" + named + "'"), std::string::npos) << text;
        }
        EXPECT_EQ(boot, 1);
        EXPECT_EQ(errors, damaged ? 2 : 1);  // the damaged file is reported once
    }
}

// Bytes that are not UTF-8, in a damaged save (quoted by the parse error in the log) and in the
// data folder's name (in the state's paths): the snapshot is written with them replaced, and
// the quit saves still run (the collection's second write leaves its backup).
TEST_F(SavedPlayer, BytesThatAreNotUtf8NeitherStopTheSnapshotNorTheQuitSaves) {
    const fs::path data = dir / "data\xff";
    fs::create_directories(data);
    writeSaves();
    for (const char* f : {"Settings.Save", "Deck.Save"}) fs::copy_file(file(f), data / f);
    const auto bytes = game::WriteNrbfString("{\"CollectionUnits\": [\xff]}");
    std::ofstream(data / "Collection.Save", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    const std::string cmd = std::string("'") + MERGEFRONT_EXE +
                            "' --headless --frames 5 --data-dir '" + data.string() + "' --dump '" +
                            path("bytes.json") + "' > '" + path("bytes.out") + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const Json snap = snapshot("bytes.json");
    EXPECT_NE(snap["state"]["savePathDeck"].get<std::string>().find("\xef\xbf\xbd"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(data / "Collection.Save.bak"));
    EXPECT_EQ(game::ReadSaveJson(data / "Deck.Save")["DeckPlayer"][0]["MonsterID"], 2);
}

}  // namespace
