// The biome panel: which biome the active scene belongs to, its pictures and its points, in a
// build of 16 scenes with biomes starting at scenes 1, 6 and 11; and content that breaks the
// panel's rules.
#include "engine/ui/sprite.h"
#include "engine/content/assets.h"
#include "game/hub/biom_panel_mb.h"
#include "tests/game/interface_fixture.h"

namespace game::test {
namespace {

const engine::Color kCurrent{1, 1, 0, 1}, kDone{0, 1, 0, 1}, kToCome{0.5f, 0.5f, 0.5f, 1};

class BiomeTest : public InterfaceFixture {
protected:
    BiomPanelMB& panel() { return *ui().BiomPanel; }
    engine::Sprite* sprite(const char* id) { return engine->assets().get<engine::Sprite>(id); }
    InterfaceConfigs& configs() {
        return *engine->assets().get<InterfaceConfigs>("InterfaceConfigs");
    }
    engine::Transform& points() { return object("Interface/Biom/Body/Points").transform(); }
};

TEST_F(BiomeTest, CurrentBiomePicturesAndPoints) {
    struct Case {
        int scene;
        const char *picture, *next;
        std::vector<engine::Color> colours;
        int current;  // index of the point scaled to height 1.2
    } cases[] = {
        {8, "desert", "dark", {kDone, kDone, kCurrent, kToCome, kToCome}, 2},
        {13, "dark", "forest", {kDone, kDone, kCurrent, kToCome, kToCome}, 2},
        {1, "forest", "desert", {kCurrent, kToCome, kToCome, kToCome, kToCome}, 0},
        {15, "dark", "forest", {kDone, kDone, kDone, kDone, kCurrent}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        TearDown();
        SetUp();
        Tutorial::CurrentStage = Tutorial::Stage::TutorialsOver;
        start(c.scene);
        ASSERT_TRUE(panel().HasCurrentBiom());
        EXPECT_EQ(panel()._currentBiomImage->sprite, sprite(c.picture));
        EXPECT_EQ(panel()._nextBiomImage->sprite, sprite(c.next));
        EXPECT_EQ(panel()._currentLevel->text, "Level 1");
        ASSERT_EQ(points().childCount(), static_cast<int>(c.colours.size()));
        for (int i = 0; i < points().childCount(); ++i) {
            engine::Transform& p = points().child(i);
            EXPECT_EQ(p.object().getComponent<engine::Image>()->color, c.colours[i]) << i;
            EXPECT_EQ(p.localScale(), i == c.current ? engine::Vec3(1, 1.2f, 1) : engine::Vec3(1))
                << i;
        }
    }
}

// Broken tables are reported and leave the panel empty; the rest of the interface still sets
// up.
TEST_F(BiomeTest, BrokenContentLeavesThePanelEmpty) {
    struct Case {
        const char* what;
        std::vector<int> starts;
        int sprites;
        const char* error;
    } cases[] = {
        {"one biome start", {1}, 3, "has 1 StartBiomLevels, at least 2 are needed"},
        {"scene in no biome", {2, 6, 11}, 3, "lies in no biome"},
        {"too few sprites", {1, 6, 11}, 2, "but 3 StartBiomTypes and 2 BiomsSprites"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        configs().StartBiomLevels = c.starts;
        configs().BiomsSprites.resize(c.sprites);
        Tutorial::CurrentStage = Tutorial::Stage::TutorialsOver;
        start(1);
        EXPECT_TRUE(logged(c.error));
        EXPECT_FALSE(panel().HasCurrentBiom());
        EXPECT_EQ(points().childCount(), 0);
        EXPECT_EQ(panel()._currentBiomImage->sprite, nullptr);
        EXPECT_TRUE(state().HubSystems);  // set-up went on to the hub layout
    }
}

}  // namespace
}  // namespace game::test
