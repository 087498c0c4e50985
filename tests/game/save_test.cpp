// Save files: first run, loading, missing and damaged files, another version's settings, asset
// ids inside cards, and the crash-safe write.
#include <array>

#include <nlohmann/json.hpp>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ecs/ecs.hpp"
#include "engine/content/template.h"
#include "game/core/game_state.h"
#include "game/core/nrbf.h"
#include "game/core/save_files.h"
#include "game/core/tutorial.h"
#include "game/hub/init_base_deck.h"
#include "tests/game/fixture.h"

namespace game::test {
namespace {

using engine::Json;

std::vector<std::string> Keys(const Json& j) {
    std::vector<std::string> k;
    for (auto it = j.begin(); it != j.end(); ++it) k.push_back(it.key());
    return k;
}

UnitData Card(MonstersID::Value id, float health) {
    UnitData u;
    u.MonsterID = id;
    u.Health = health;
    u.Damage = 2.5f;
    u.Cost = 7;
    u.Elemental = ElementalType::Fire;
    return u;
}

class SaveTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Tutorial::CurrentStage = Tutorial::Stage::TwoBuysMonsters;
    }
    void TearDown() override {
        Tutorial::CurrentStage = Tutorial::Stage::TwoBuysMonsters;
        GameFixture::TearDown();
    }
    std::unique_ptr<GameState> build() {
        return std::make_unique<GameState>(&world, nullptr, nullptr, nullptr, *engine);
    }
    // A saved game: level 4, tutorial stage 3, the starting card given, Vuvov in slot 0 and
    // two cards in the collection.
    void writeSavedGame(const std::string& version = "0.1.0") {
        GameSettings s = GameSettings::Defaults(version);
        s.Level = 4;
        s.SceneNumber = 2;
        s.TutorialStage = 3;
        s.BaseDeck = true;
        WriteSaveFile(file("Settings.Save"), SaveText(ToJson(s)));
        Deck d;
        d.DeckPlayer[0] = Card(MonstersID::Value::Vuvov, 60);
        WriteSaveFile(file("Deck.Save"), SaveText(ToJson(d)));
        Collection c;
        c.CollectionUnits = {Card(MonstersID::Value::Tinki, 35), Card(MonstersID::Value::Slev, 55)};
        WriteSaveFile(file("Collection.Save"), SaveText(ToJson(c)));
    }
    void expectSavedGame(const GameState& s) {
        EXPECT_EQ(s.Settings.Level, 4);
        EXPECT_EQ(s.CurrentLevel, 4);
        EXPECT_EQ(Tutorial::CurrentStage, Tutorial::Stage::OpenCollection);
        EXPECT_TRUE(s.Settings.BaseDeck);
        EXPECT_EQ(s.Deck.DeckPlayer[0].MonsterID, MonstersID::Value::Vuvov);
        EXPECT_EQ(s.Deck.DeckPlayer[0].Health, 60);
        ASSERT_EQ(s.Collection.CollectionUnits.size(), 2u);
        EXPECT_EQ(s.Collection.CollectionUnits[1].MonsterID, MonstersID::Value::Slev);
    }
    ecs::World world;
};

TEST_F(SaveTest, FirstRunWritesTheThreeFilesWithDefaults) {
    Tutorial::CurrentStage = Tutorial::Stage::MergeMonsters;  // a first run does not touch it
    auto s = build();
    EXPECT_EQ(Tutorial::CurrentStage, Tutorial::Stage::MergeMonsters);

    const Json settings = ReadSaveJson(file("Settings.Save"));
    EXPECT_EQ(Keys(settings),
              (std::vector<std::string>{"GameVersion", "Level", "SceneNumber", "TutorialStage",
                                        "BaseDeck", "MaxLevelRewardedCard"}));
    EXPECT_EQ(settings, Json::parse(R"({"GameVersion": "0.1.0", "Level": 1, "SceneNumber": 1,
        "TutorialStage": 0, "BaseDeck": false, "MaxLevelRewardedCard": 2})"));

    const Json deck = ReadSaveJson(file("Deck.Save"));
    ASSERT_EQ(deck["DeckPlayer"].size(), 3u);
    for (const Json& slot : deck["DeckPlayer"]) {
        EXPECT_EQ(Keys(slot),
                  (std::vector<std::string>{"LevelCard", "UniqueID", "MonsterID", "Damage",
                                            "Health", "MoveSpeed", "Cost", "Sprite",
                                            "VisualAndAnimations", "Prefabs", "Elemental"}));
        EXPECT_EQ(slot["MonsterID"], 0);
        EXPECT_TRUE(slot["Sprite"].is_null());
    }
    EXPECT_EQ(ReadSaveJson(file("Collection.Save")), Json::parse(R"({"CollectionUnits": []})"));

    // Pretty-printed: one member per line.
    const auto bytes = ReadFileBytes(file("Settings.Save"));
    const std::string text = ReadNrbfString(bytes);
    EXPECT_NE(text.find("\n    \"Level\": 1,\n"), std::string::npos) << text;
    EXPECT_EQ(count(engine::LogLevel::Error), 0);
}

TEST_F(SaveTest, SameVersionLoadsEveryFile) {
    writeSavedGame();
    auto s = build();
    expectSavedGame(*s);
    EXPECT_EQ(count(engine::LogLevel::Error), 0);
    EXPECT_EQ(count(engine::LogLevel::Warning), 0);
}

TEST_F(SaveTest, AnotherVersionsSettingsKeepTheirProgress) {
    writeSavedGame("0.0.9");
    auto s = build();
    expectSavedGame(*s);
    EXPECT_EQ(s->Settings.GameVersion, "0.1.0");
    EXPECT_TRUE(logged("was written by version '0.0.9'"));
}

// A missing deck or collection file takes its backup when it has a good one (a crash while a
// damaged file was being set aside leaves exactly this), else starts empty.
TEST_F(SaveTest, MissingDeckOrCollectionComesBackFromItsBackupOrStartsEmpty) {
    struct Case {
        const char* missing;
        bool backup;
        bool deckEmpty, collectionEmpty;
    };
    for (const Case& c :
         {Case{"Deck.Save", false, true, false}, Case{"Collection.Save", false, false, true},
          Case{"Deck.Save", true, false, false}, Case{"Collection.Save", true, false, false}}) {
        SCOPED_TRACE(std::string(c.missing) + (c.backup ? " with backup" : " alone"));
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        writeSavedGame();
        if (c.backup) writeSavedGame();  // the first save becomes the backup
        std::filesystem::remove(file(c.missing));
        auto s = build();
        EXPECT_EQ(s->Deck.DeckPlayer[0].empty(), c.deckEmpty);
        EXPECT_EQ(s->Collection.CollectionUnits.empty(), c.collectionEmpty);
        // An empty deck gets its starting card again.
        EXPECT_EQ(s->Settings.BaseDeck, !c.deckEmpty);
        EXPECT_TRUE(std::filesystem::exists(file(c.missing)));
        EXPECT_EQ(ReadSaveJson(file("Deck.Save")), ToJson(s->Deck));
        EXPECT_EQ(ReadSaveJson(file("Collection.Save")), ToJson(s->Collection));
        EXPECT_EQ(logged("restored from its backup"), c.backup);
    }
}

// Settings missing while the deck and the collection exist is not a first run: a good backup
// brings the settings back, otherwise they start from their defaults and the cards stay.
TEST_F(SaveTest, MissingSettingsBesideADeckIsNotAFirstRun) {
    for (bool backup : {true, false}) {
        SCOPED_TRACE(backup ? "with backup" : "alone");
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        engine->log().clearEntries();
        writeSavedGame();
        if (backup) writeSavedGame();
        std::filesystem::remove(file("Settings.Save"));
        auto s = build();
        EXPECT_EQ(s->Settings.Level, backup ? 4 : 1);
        EXPECT_EQ(s->Deck.DeckPlayer[0].MonsterID, MonstersID::Value::Vuvov);
        EXPECT_EQ(s->Collection.CollectionUnits.size(), 2u);
        EXPECT_TRUE(std::filesystem::exists(file("Settings.Save")));
        if (!backup) {
            EXPECT_TRUE(logged("is missing and has no good backup"));
        }
        // The quit saves keep the cards, in the files and in their backups.
        s->SaveCollection();
        s->SaveDeck();
        for (const char* f : {"Deck.Save", "Deck.Save.bak"})
            EXPECT_EQ(ReadSaveJson(file(f))["DeckPlayer"][0]["MonsterID"], 1) << f;
        for (const char* f : {"Collection.Save", "Collection.Save.bak"})
            EXPECT_EQ(ReadSaveJson(file(f))["CollectionUnits"].size(), 2u) << f;
    }
}

// Another version's settings that lack members: the missing ones take the first-run values.
TEST_F(SaveTest, MembersAnotherVersionLacksTakeTheirDefaults) {
    writeSavedGame();
    WriteSaveFile(file("Settings.Save"),
                  SaveText(Json::parse(R"({"GameVersion": "0.0.3", "Level": 6})")));
    auto s = build();
    EXPECT_EQ(s->Settings.Level, 6);
    EXPECT_EQ(s->Settings.SceneNumber, 1);
    EXPECT_EQ(s->Settings.MaxLevelRewardedCard, 2);
    EXPECT_EQ(s->Settings.GameVersion, "0.1.0");
}

// With every '.damaged' name taken the damaged file cannot be set aside: it stays in place and
// no save replaces it, whether the backup was good or not.
TEST_F(SaveTest, ADamagedFileThatCannotBeSetAsideIsNeverWrittenOver) {
    for (bool backup : {true, false}) {
        SCOPED_TRACE(backup ? "with backup" : "alone");
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        engine->log().clearEntries();
        writeSavedGame();
        if (backup) writeSavedGame();
        const std::string path = file("Deck.Save");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "precious but torn";
        std::ofstream(path + ".damaged");
        for (int n = 2; n < 1000; ++n) std::ofstream(path + ".damaged." + std::to_string(n));
        auto s = build();
        s->SaveDeck();
        s->Save();
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious but torn");
        EXPECT_TRUE(logged("is kept in place and will not be written over"));
        EXPECT_TRUE(logged("is not written: it holds a damaged save"));
        EXPECT_EQ(s->Deck.DeckPlayer[0].empty(), !backup);
    }
}

// Damage to each file in turn, with and without a good backup from an earlier save.
TEST_F(SaveTest, DamagedFileFallsBackToItsBackupOrItsDefaults) {
    struct Case {
        const char* file;
        const char* damage;
        bool backup;
        std::function<void(const GameState&)> check;
    };
    const char* junk = "not a save";
    const std::vector<Case> cases = {
        {"Settings.Save", junk, true, [](const GameState& s) { EXPECT_EQ(s.Settings.Level, 4); }},
        {"Settings.Save", junk, false,
         [](const GameState& s) {
             EXPECT_EQ(s.Settings.Level, 1);
             EXPECT_EQ(s.Settings.MaxLevelRewardedCard, 2);
             EXPECT_EQ(s.Deck.DeckPlayer[0].MonsterID, MonstersID::Value::Vuvov);  // kept
         }},
        {"Deck.Save", junk, true,
         [](const GameState& s) {
             EXPECT_EQ(s.Deck.DeckPlayer[0].MonsterID, MonstersID::Value::Vuvov);
             EXPECT_TRUE(s.Settings.BaseDeck);
         }},
        {"Deck.Save", junk, false,
         [](const GameState& s) {
             EXPECT_TRUE(s.Deck.DeckPlayer[0].empty());
             EXPECT_FALSE(s.Settings.BaseDeck);  // the starting card is given again
             EXPECT_EQ(s.Settings.Level, 4);
         }},
        {"Collection.Save", junk, false,
         [](const GameState& s) { EXPECT_TRUE(s.Collection.CollectionUnits.empty()); }},
        // Valid wrapper, wrong member kind: as damaged as junk.
        {"Collection.Save", "{\"CollectionUnits\": 3}", true,
         [](const GameState& s) { EXPECT_EQ(s.Collection.CollectionUnits.size(), 2u); }},
        {"Deck.Save", "{\"DeckPlayer\": []}", false,
         [](const GameState& s) { EXPECT_TRUE(s.Deck.DeckPlayer[0].empty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.backup ? " with backup: " : " alone: ") + c.damage);
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        engine->log().clearEntries();
        writeSavedGame();
        if (c.backup) writeSavedGame();  // the first save becomes the backup
        const std::string path = file(c.file);
        if (std::string(c.damage) == junk) {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << junk;
        } else {
            // A valid wrapper written straight over the file, so the backup stays as it was.
            auto bytes = WriteNrbfString(c.damage);
            std::ofstream(path, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        }
        auto s = build();
        c.check(*s);
        EXPECT_TRUE(logged("save file '" + path + "'"));
        // The damaged file is kept aside, and the save file reads again.
        ASSERT_TRUE(std::filesystem::exists(path + ".damaged"));
        EXPECT_NO_THROW(ReadSaveJson(path));
    }
}

// A missing asset and a present but broken one (templates/Broken.json is not valid JSON) both
// leave an empty reference: the player keeps the card.
TEST_F(SaveTest, CardAssetsAreSavedAsIdsAndMissingOnesBecomeEmpty) {
    writeSavedGame();
    Json deck = ReadSaveJson(file("Deck.Save"));
    deck["DeckPlayer"][0]["Prefabs"] = {"Puff", "gone/Template", nullptr, "Broken"};
    deck["DeckPlayer"][0]["Sprite"] = "cards/gone";
    deck["DeckPlayer"][0]["VisualAndAnimations"] = Json::parse(
        R"([{"Name": "Level_1", "Avatar": "avatars/Vuvov", "RuntimeAnimatorController": null,
             "ModelPrefab": "Puff"}])");
    WriteSaveFile(file("Deck.Save"), SaveText(deck));

    auto s = build();
    const UnitData& card = s->Deck.DeckPlayer[0];
    ASSERT_EQ(card.Prefabs.size(), 4u);
    EXPECT_EQ(card.Prefabs[3], nullptr);
    EXPECT_EQ(card.MonsterID, s->Deck.DeckPlayer[0].MonsterID);
    EXPECT_FALSE(std::filesystem::exists(file("Deck.Save") + ".damaged"));
    ASSERT_NE(card.Prefabs[0], nullptr);
    EXPECT_EQ(card.Prefabs[0]->id(), "Puff");
    EXPECT_EQ(card.Prefabs[1], nullptr);
    EXPECT_EQ(card.Sprite, nullptr);
    ASSERT_EQ(card.VisualAndAnimations.size(), 1u);
    EXPECT_EQ(card.VisualAndAnimations[0].Avatar, nullptr);
    EXPECT_EQ(card.VisualAndAnimations[0].ModelPrefab, card.Prefabs[0]);
    EXPECT_TRUE(logged("asset 'gone/Template' is not in the content any more"));
    EXPECT_TRUE(logged("asset 'cards/gone' is not in the content any more"));
    EXPECT_TRUE(logged("Prefabs[3]': asset 'Broken' cannot be loaded"));
    EXPECT_TRUE(logged("VisualAndAnimations[0].Avatar': asset 'avatars/Vuvov'"));
    EXPECT_EQ(count(engine::LogLevel::Error), 0);

    s->SaveDeck();
    const Json again = ReadSaveJson(file("Deck.Save"))["DeckPlayer"][0];
    EXPECT_EQ(again["Prefabs"], Json::parse(R"(["Puff", null, null, null])"));
    EXPECT_EQ(again["VisualAndAnimations"][0]["ModelPrefab"], "Puff");
}

TEST_F(SaveTest, OverwritingKeepsFieldsTheJsonDoesNotName) {
    GameSettings s = GameSettings::Defaults("0.1.0");
    s.Level = 8;
    std::vector<std::string> warnings;
    FromJson(Json::parse(R"({"SceneNumber": 3, "Future": true})"), s, warnings);
    EXPECT_EQ(s.Level, 8);
    EXPECT_EQ(s.SceneNumber, 3);
    EXPECT_THROW(FromJson(Json::parse(R"({"Level": "four", "SceneNumber": 5})"), s, warnings),
                 std::runtime_error);
    EXPECT_EQ(s.SceneNumber, 3);  // a failed read changes nothing
}

// A member of the wrong kind is named down to its card and slot, and the record is left as it
// was; members this version does not know are skipped at any depth.
TEST_F(SaveTest, AWrongMemberIsNamedDownToItsCard) {
    struct Case {
        const char* json;
        const char* message;  // empty: the record loads
    };
    const Case cases[] = {
        {R"({"DeckPlayer": [{}, {"Health": "a lot"}, {}]})",
         "member 'Deck.DeckPlayer[1].Health': expected a number"},
        {R"({"DeckPlayer": [{}, {}, {"VisualAndAnimations": [{}, {"Name": 3}]}]})",
         "member 'Deck.DeckPlayer[2].VisualAndAnimations[1].Name': expected a string"},
        {R"({"DeckPlayer": [{"Prefabs": [null, 7]}, {}, {}]})",
         "member 'Deck.DeckPlayer[0].Prefabs[1]': expected a reference string or null"},
        {R"({"DeckPlayer": [{}, {}]})", "member 'Deck.DeckPlayer': expected an array of 3"},
        {R"([])", "member 'Deck': expected an object"},
        {R"({"DeckPlayer": [{"Cost": 4, "Shiny": true}, {"VisualAndAnimations": [{"Glow": 1}]},
             {}], "Version": 9})",
         ""},
    };
    NoSaveAssets assets;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Deck d;
        d.DeckPlayer[0].Cost = 11;
        std::vector<std::string> warnings;
        try {
            FromJson(Json::parse(c.json), d, assets, warnings);
            EXPECT_STREQ(c.message, "");
            EXPECT_EQ(d.DeckPlayer[0].Cost, 4);
            EXPECT_EQ(d.DeckPlayer[1].VisualAndAnimations.size(), 1u);
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(c.message), "");
            EXPECT_EQ(d.DeckPlayer[0].Cost, 11);
        }
        EXPECT_TRUE(warnings.empty());
    }
}

// Numbers the field cannot hold are clamped at load with a warning naming the member, so the
// record writes back as a file that loads: the next launch finds nothing damaged.
TEST_F(SaveTest, OutOfRangeNumbersAreClampedAndWriteBackAsGoodFiles) {
    static constexpr float kMax = std::numeric_limits<float>::max();
    struct Case {
        const char* file;
        const char* pointer;  // JSON pointer of the member
        const char* value;
        const char* member;  // as the warning names it
        std::function<void(const GameState&)> check;
    };
    const std::vector<Case> cases = {
        {"Deck.Save", "/DeckPlayer/0/Health", "1e39", "Deck.DeckPlayer[0].Health",
         [](const GameState& s) { EXPECT_EQ(s.Deck.DeckPlayer[0].Health, kMax); }},
        {"Collection.Save", "/CollectionUnits/1/Damage", "-1e300",
         "Collection.CollectionUnits[1].Damage",
         [](const GameState& s) { EXPECT_EQ(s.Collection.CollectionUnits[1].Damage, -kMax); }},
        {"Deck.Save", "/DeckPlayer/0/Cost", "99999999999", "Deck.DeckPlayer[0].Cost",
         [](const GameState& s) {
             EXPECT_EQ(s.Deck.DeckPlayer[0].Cost, std::numeric_limits<int>::max());
         }},
        {"Settings.Save", "/Level", "-99999999999", "GameSettings.Level",
         [](const GameState& s) { EXPECT_EQ(s.Settings.Level, std::numeric_limits<int>::min()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        engine->log().clearEntries();
        writeSavedGame();
        Json j = ReadSaveJson(file(c.file));
        j[Json::json_pointer(c.pointer)] = Json::parse(c.value);
        WriteSaveFile(file(c.file), SaveText(j));
        {
            auto s = build();
            c.check(*s);
            EXPECT_TRUE(logged(std::string("member '") + c.member + "': "));
            EXPECT_TRUE(logged(" is out of range; read as "));
            s->Save();
            s->SaveGameSetting();
        }
        engine->log().clearEntries();
        auto again = build();
        c.check(*again);
        EXPECT_EQ(count(engine::LogLevel::Error), 0);
        EXPECT_EQ(count(engine::LogLevel::Warning), 0);
        EXPECT_FALSE(std::filesystem::exists(file(c.file) + ".damaged"));
    }
}

// A value that went infinite in play is saved as the nearest number, never as null.
TEST_F(SaveTest, NumbersJsonCannotHoldAreMendedBeforeWriting) {
    auto s = build();
    s->Deck.DeckPlayer[1].Damage = std::numeric_limits<float>::infinity();
    s->Deck.DeckPlayer[2].MoveSpeed = std::numeric_limits<float>::quiet_NaN();
    s->SaveDeck();
    EXPECT_TRUE(logged("member 'Deck.DeckPlayer[1].Damage': inf cannot be saved"));
    const Json deck = ReadSaveJson(file("Deck.Save"));
    EXPECT_EQ(deck["DeckPlayer"][1]["Damage"], std::numeric_limits<float>::max());
    EXPECT_EQ(deck["DeckPlayer"][2]["MoveSpeed"], 0.0);
    engine->log().clearEntries();
    build();
    EXPECT_EQ(count(engine::LogLevel::Error), 0);
}

// Over every input of the fuzz corpus: whatever a reader accepts, the writer writes as a file
// that reads back to the same record.
TEST(SaveCorpus, WhatLoadsSavesAndLoadsAgainUnchanged) {
    const std::filesystem::path corpus = MERGEFRONT_CONTENT_DIR "/../fuzz/corpus";
    ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
    NoSaveAssets assets;
    int loaded = 0;
    auto roundTrip = [&](const std::string& name, auto read) {
        Json first;
        try {
            first = read(ParseSaveBytes(ReadFileBytes(corpus / name), name));
        } catch (const std::runtime_error&) {
            return;  // refused as damaged: fine
        }
        ++loaded;
        Json mendedFirst = first;
        std::vector<std::string> ignored;
        MendNumbers(mendedFirst, "r", ignored);
        const auto bytes = WriteNrbfString(SaveText(mendedFirst));
        Json second;
        ASSERT_NO_THROW(second = read(ParseSaveBytes(bytes, name))) << name;
        EXPECT_EQ(second, mendedFirst) << name;
    };
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        const std::string name = entry.path().filename().string();
        std::vector<std::string> w;
        roundTrip(name, [&](const Json& j) {
            GameSettings s;
            FromJson(j, s, w);
            return ToJson(s);
        });
        roundTrip(name, [&](const Json& j) {
            Deck d;
            FromJson(j, d, assets, w);
            return ToJson(d);
        });
        roundTrip(name, [&](const Json& j) {
            Collection c;
            FromJson(j, c, assets, w);
            return ToJson(c);
        });
    }
    EXPECT_GT(loaded, 10);
}

TEST_F(SaveTest, WritesReplaceAtomicallyAndBackUpOnlyGoodFiles) {
    const std::string path = file("Deck.Save");
    WriteSaveFile(path, "{\"n\": 1}");
    EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
    WriteSaveFile(path, "{\"n\": 2}");
    EXPECT_EQ(ReadSaveJson(path + ".bak")["n"], 1);
    EXPECT_EQ(ReadSaveJson(path)["n"], 2);

    std::ofstream(path, std::ios::trunc) << "torn";
    WriteSaveFile(path, "{\"n\": 3}");
    EXPECT_EQ(ReadSaveJson(path + ".bak")["n"], 1);  // the torn file did not replace it
    EXPECT_EQ(ReadSaveJson(path)["n"], 3);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // Exactly the wrapper's bytes, nothing more.
    EXPECT_EQ(ReadFileBytes(path), WriteNrbfString("{\"n\": 3}"));
}

// A save stopped by a crash, or failing, at each of its steps, followed by a launch: the record
// is the one saved before or the one being saved, never less; a failed save is an error in
// the log, and the next save writes what it could not.
TEST_F(SaveTest, ASaveStoppedAtAnyStepLosesNothing) {
    struct Crash {};
    struct File {
        const char* name;
        std::function<void(GameState&)> progress;  // what the save writes
        std::function<int(const GameState&)>
            measure;  // 4/5: before/after in writeSavedGame's terms
        std::function<void(GameState&)> save;
    };
    const std::vector<File> files = {
        {"Settings.Save", [](GameState& s) { s.Settings.Level = 5; },
         [](const GameState& s) { return s.Settings.Level; },
         [](GameState& s) { s.SaveGameSetting(); }},
        {"Deck.Save", [](GameState& s) { s.Deck.DeckPlayer[0].Health = 5; },
         [](const GameState& s) { return s.Deck.DeckPlayer[0].Health == 60 ? 4 : 5; },
         [](GameState& s) { s.SaveDeck(); }},
        {"Collection.Save",
         [](GameState& s) {
             s.Collection.CollectionUnits.push_back(Card(MonstersID::Value::Bable, 9));
         },
         [](const GameState& s) { return int(s.Collection.CollectionUnits.size()) + 2; },
         [](GameState& s) { s.SaveCollection(); }},
    };
    const std::pair<SaveStep, const char*> steps[] = {
        {SaveStep::WriteTemp, "temporary file written"},
        {SaveStep::FlushTemp, "temporary file flushed"},
        {SaveStep::RotateBackup, "backup rotated"},
        {SaveStep::Rename, "renamed over the save"},
        {SaveStep::SyncFolder, "folder flushed"},
    };
    for (const File& f : files)
        for (const auto& [step, stepName] : steps)
            for (const bool crash : {true, false}) {
                SCOPED_TRACE(std::string(f.name) + ", " + stepName +
                             (crash ? ": crash" : ": fails"));
                std::filesystem::remove_all(data);
                std::filesystem::create_directories(data);
                writeSavedGame();
                writeSavedGame();  // a backup exists too
                const std::string path = file(f.name);
                int saved = 4;
                {
                    auto s = build();
                    ASSERT_EQ(f.measure(*s), 4);
                    f.progress(*s);
                    engine->log().clearEntries();
                    const SaveStep at = step;
                    SetSaveStepHook([&](SaveStep now, const std::filesystem::path& p) {
                        if (now != at || p != path) return false;
                        if (crash) throw Crash{};
                        return true;
                    });
                    try {
                        f.save(*s);
                        EXPECT_EQ(crash, false);
                    } catch (const Crash&) {
                        // A crash mid-write leaves a torn temporary file behind.
                        if (std::filesystem::exists(path + ".tmp"))
                            std::filesystem::resize_file(path + ".tmp", 7);
                    }
                    SetSaveStepHook(nullptr);
                    // A failed flush of the folder is not a failed save: the file is in place.
                    if (!crash && step != SaveStep::SyncFolder) {
                        EXPECT_TRUE(logged("save file '" + path + "'"));
                        EXPECT_TRUE(logged("the previous save is kept"));
                        f.save(*s);  // the game goes on; the next save gets through
                        saved = 5;
                    }
                    if (!crash && step == SaveStep::SyncFolder) saved = 5;
                }
                engine->log().clearEntries();
                auto launch = build();
                const int got = f.measure(*launch);
                EXPECT_GE(got, saved);
                EXPECT_LE(got, 5);
                EXPECT_EQ(count(engine::LogLevel::Error), 0);
                EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
            }
}

// Start states of the three files, each followed by a launch (the GameState and the starting
// deck), the quit saves and a second launch. A file is good, missing or damaged, with or
// without a good backup holding an older save; the settings may also come from another
// version. The rows pair every state of each file with every state of each other file (and
// add the empty folder); the newest good copy of every record is what the player gets, and the
// second launch gets the same: no card and no level is lost unless no good copy existed.
TEST_F(SaveTest, StartStates) {
    enum class At { Good, OtherVersion, Missing, Damaged };
    struct State {
        At at;
        bool backup;
    };
    auto name = [](const State& st) {
        static const char* names[] = {"good", "another version's", "missing", "damaged"};
        return std::string(names[int(st.at)]) + (st.backup ? " +backup" : "");
    };
    // Newest good copy: 2 (the file), 1 (its backup, an older save) or 0 (none).
    auto newest = [](const State& st) {
        if (st.at == At::Good || st.at == At::OtherVersion) return 2;
        return st.backup ? 1 : 0;
    };
    std::vector<State> settingsStates, cardStates;
    for (At at : {At::Good, At::OtherVersion, At::Missing, At::Damaged})
        for (bool backup : {true, false}) {
            settingsStates.push_back({at, backup});
            if (at != At::OtherVersion) cardStates.push_back({at, backup});
        }

    // The starting card comes from this catalogue's entry 1.
    auto catalogue = std::make_unique<GetMonster>();
    auto vuvov = std::make_unique<MonsterStorage>();
    vuvov->MonsterID = MonstersID::Value::Vuvov;
    vuvov->Health = 33;
    catalogue->monster = {vuvov.get(), vuvov.get()};

    // Copy `copy` (1 older, 2 newer) of each record.
    auto settingsText = [](int copy, bool otherVersion) {
        GameSettings s = GameSettings::Defaults(otherVersion ? "0.0.9" : "0.1.0");
        s.Level = 2 + copy;
        s.TutorialStage = 5;
        s.BaseDeck = true;
        return SaveText(ToJson(s));
    };
    auto deckText = [](int copy) {
        Deck d;
        d.DeckPlayer[0] = Card(MonstersID::Value::Tinki, 40);
        d.DeckPlayer[0].LevelCard = copy;
        return SaveText(ToJson(d));
    };
    auto collectionText = [](int copy) {
        Collection c;
        for (int i = 0; i < copy; ++i)
            c.CollectionUnits.push_back(Card(MonstersID::Value::Slev, 9));
        return SaveText(ToJson(c));
    };
    auto place = [&](const char* f, const State& st, const std::function<std::string(int)>& text) {
        const std::string path = file(f);
        if (st.backup) WriteSaveFile(path + ".bak", text(1));
        if (st.at == At::Good || st.at == At::OtherVersion) WriteSaveFile(path, text(2));
        if (st.at == At::Damaged) std::ofstream(path, std::ios::binary) << "torn";
    };

    // Row (s, d, (s + d) mod 6) covers every pair of states of two files in 48 rows.
    std::vector<std::array<State, 3>> rows;
    for (size_t si = 0; si < settingsStates.size(); ++si)
        for (size_t di = 0; di < cardStates.size(); ++di)
            rows.push_back(
                {settingsStates[si], cardStates[di], cardStates[(si + di) % cardStates.size()]});
    const State none{At::Missing, false};
    rows.push_back({none, none, none});  // a first run
    int combos = 0;
    for (const auto& [settings, deck, collection] : rows) {
        SCOPED_TRACE("settings " + name(settings) + ", deck " + name(deck) + ", collection " +
                     name(collection));
        ++combos;
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        const bool otherVersion = settings.at == At::OtherVersion;  // lambdas take no bindings
        place("Settings.Save", settings, [&](int c) { return settingsText(c, otherVersion); });
        place("Deck.Save", deck, deckText);
        place("Collection.Save", collection, collectionText);

        const int wantLevel = newest(settings) ? 2 + newest(settings) : 1;
        const int wantDeck = newest(deck);  // LevelCard of the Tinki; 0: starting card
        const size_t wantCards = size_t(newest(collection));
        for (int launch = 0; launch < 2; ++launch) {
            SCOPED_TRACE(launch ? "second launch" : "first launch");
            ecs::World w;
            GameState s(&w, catalogue.get(), nullptr, nullptr, *engine);
            ecs::Systems systems(w, &s);
            systems.Add(new InitBaseDeck);
            systems.Inject();
            systems.Init();
            EXPECT_EQ(s.Settings.Level, wantLevel);
            const UnitData& slot = s.Deck.DeckPlayer[0];
            if (wantDeck) {
                EXPECT_EQ(slot.MonsterID, MonstersID::Value::Tinki);
                EXPECT_EQ(slot.LevelCard, wantDeck);
            } else {
                EXPECT_EQ(slot.MonsterID, MonstersID::Value::Vuvov);
                EXPECT_EQ(slot.Health, 33);
            }
            EXPECT_EQ(s.Collection.CollectionUnits.size(), wantCards);
            EXPECT_TRUE(s.Settings.BaseDeck);
            // Quit: the collection and the deck, not the settings.
            s.SaveCollection();
            s.SaveDeck();
        }
        if (HasFailure()) return;
    }
    EXPECT_EQ(combos, 8 * 6 + 1);
}

TEST_F(SaveTest, UnwritableFolderIsAnErrorAndTheGameGoesOn) {
    writeSavedGame();
    auto s = build();
    std::filesystem::remove_all(data);  // the folder is gone: nothing can be written
    s->SaveDeck();
    EXPECT_TRUE(logged("the previous save is kept"));
}

}  // namespace
}  // namespace game::test
