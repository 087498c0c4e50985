// Starting a data folder at a later level or tutorial stage: what the settings file holds
// afterwards, what it keeps, and a damaged file that is left alone.
#include "game/core/start_settings.h"

#include <nlohmann/json.hpp>

#include <fstream>

#include "engine/animation/animator.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/core/save_files.h"
#include "tests/game/fixture.h"

namespace game::test {
namespace {

class StartSettingsTest : public GameFixture {
protected:
    // The shipped content: 15 levels in scenes 1 to 15, five monsters in the catalogue.
    void SetUp() override {
        GameFixture::SetUp();
        MakeEngine(MERGEFRONT_CONTENT_DIR);
    }
    engine::Json saved() { return ReadSaveJson(file("Settings.Save")); }
};

TEST_F(StartSettingsTest, LevelAndStageOnAFreshFolder) {
    struct Case {
        StartAt at;
        int level, scene, stage, rewarded;
    } cases[] = {
        {{1, std::nullopt}, 1, 1, 0, 2},
        {{7, std::nullopt}, 7, 7, 0, 4},  // levels 3 and 6 raised the reward card
        {{15, 5}, 15, 15, 5, 4},          // capped at the catalogue's last card
        {{16, 5}, 16, 1, 5, 4},           // after the last scene, the first again
        {{std::nullopt, 3}, 1, 1, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level * 10 + c.stage);
        std::filesystem::remove(file("Settings.Save"));
        ASSERT_EQ(WriteStartSettings(*engine, c.at), "");
        const engine::Json s = saved();
        EXPECT_EQ(s["Level"], c.level);
        EXPECT_EQ(s["SceneNumber"], c.scene);
        EXPECT_EQ(s["TutorialStage"], c.stage);
        EXPECT_EQ(s["MaxLevelRewardedCard"], c.rewarded);
        EXPECT_EQ(s["GameVersion"], engine->app().version);
        EXPECT_EQ(s["BaseDeck"], false);
    }
}

TEST_F(StartSettingsTest, AStageAloneKeepsTheRestOfTheProgress) {
    GameSettings s = GameSettings::Defaults(engine->app().version);
    s.Level = 9;
    s.SceneNumber = 9;
    s.BaseDeck = true;
    s.MaxLevelRewardedCard = 3;
    WriteSaveFile(file("Settings.Save"), SaveText(ToJson(s)));

    ASSERT_EQ(WriteStartSettings(*engine, {std::nullopt, 5}), "");
    const engine::Json j = saved();
    EXPECT_EQ(j["TutorialStage"], 5);
    EXPECT_EQ(j["Level"], 9);
    EXPECT_EQ(j["SceneNumber"], 9);
    EXPECT_EQ(j["BaseDeck"], true);
    EXPECT_EQ(j["MaxLevelRewardedCard"], 3);
}

// The hub's stages come after the first win: its reward card is in the collection, once, next
// to what was there; the battle's stages and the end of the tutorial leave the collection alone.
TEST_F(StartSettingsTest, HubStagesHaveTheFirstWinsCard) {
    const auto cards = [&] {
        return std::filesystem::exists(file("Collection.Save"))
                   ? ReadSaveJson(file("Collection.Save"))["CollectionUnits"]
                   : engine::Json::array();
    };
    ASSERT_EQ(WriteStartSettings(*engine, {std::nullopt, 0}), "");
    ASSERT_EQ(WriteStartSettings(*engine, {std::nullopt, 5}), "");
    EXPECT_TRUE(cards().empty());

    Collection owned;
    owned.CollectionUnits.push_back(
        CardFromMonster(*engine->assets().get<GetMonster>("MonsterCatalogue")->monster[0]));
    WriteSaveFile(file("Collection.Save"), SaveText(ToJson(owned)));
    ASSERT_EQ(WriteStartSettings(*engine, {2, 3}), "");
    ASSERT_EQ(WriteStartSettings(*engine, {std::nullopt, 4}), "");
    const engine::Json after = cards();
    ASSERT_EQ(after.size(), 2u) << after.dump();
    EXPECT_EQ(after[0], ToJson(owned)["CollectionUnits"][0]);
    EXPECT_NE(after[1]["MonsterID"], after[0]["MonsterID"]);
    EXPECT_EQ(after[1]["LevelCard"], 0);
}

TEST_F(StartSettingsTest, ADamagedSettingsFileIsNamedAndLeftAlone) {
    { std::ofstream(file("Settings.Save"), std::ios::binary) << "not a save"; }
    const std::string why = WriteStartSettings(*engine, {4, 5});
    EXPECT_NE(why.find(file("Settings.Save")), std::string::npos) << why;
    EXPECT_NE(why.find("nothing was written"), std::string::npos) << why;
    std::ifstream in(file("Settings.Save"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a save");
}

}  // namespace
}  // namespace game::test
