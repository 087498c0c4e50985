// The executable's first screen, headless: a fresh data folder opens the first tutorial battle
// (buy cards shown, menu hidden, preparation mode), and settings past the tutorial open the hub
// (menu shown, hub mode).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "game/core/save_files.h"

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// The first object of the snapshot's tree with this name, or null.
const Json* FindObject(const Json& node, const std::string& name) {
    if (node.is_object() && node.value("name", "") == name) return &node;
    const Json* kids = nullptr;
    if (node.is_object())
        for (const char* key : {"objects", "roots", "children"})
            if (node.contains(key)) kids = &node[key];
    if (node.is_array()) kids = &node;
    if (!kids) return nullptr;
    for (const Json& k : *kids)
        if (const Json* f = FindObject(k, name)) return f;
    return nullptr;
}

class BootLayout : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("mergefront-boot-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir / "data");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Runs 90 frames (1.5 s: the interface's slides have ended) and returns the snapshot.
    Json run(const std::string& name) {
        const fs::path dump = dir / (name + ".json");
        const std::string cmd = std::string("'") + MERGEFRONT_EXE +
                                "' --headless --frames 90 --data-dir '" + (dir / "data").string() +
                                "' --dump '" + dump.string() + "' > '" +
                                (dir / (name + ".out")).string() + "' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(dump);
        EXPECT_TRUE(in) << "no snapshot at " << dump;
        return in ? Json::parse(in) : Json();
    }
    // Whether the named interface object is shown (active) in the snapshot.
    static bool Shown(const Json& snap, const std::string& name) {
        const Json* o = FindObject(snap["scene"], name);
        EXPECT_TRUE(o) << "the snapshot has no object '" << name << "'";
        return o && o->value("active", false);
    }
    fs::path dir;
};

TEST_F(BootLayout, AFreshPlayerStartsInTheFirstBattleAndALaterOneInTheHub) {
    const Json fresh = run("fresh");
    EXPECT_EQ(fresh["scene"]["name"], "Level_01");
    EXPECT_TRUE(Shown(fresh, "BuyCards")) << "the buy card panel";
    EXPECT_FALSE(Shown(fresh, "MenuHolder")) << "the main menu";
    EXPECT_TRUE(fresh["state"]["PreparedSystems"]);
    EXPECT_FALSE(fresh["state"]["HubSystems"]);

    // Past the tutorial: the same saves, settings at stage 5.
    Json settings = game::ReadSaveJson(dir / "data" / "Settings.Save");
    settings["TutorialStage"] = 5;
    game::WriteSaveFile(dir / "data" / "Settings.Save", game::SaveText(settings));

    const Json hub = run("hub");
    EXPECT_EQ(hub["scene"]["name"], "Level_01");
    EXPECT_TRUE(Shown(hub, "MenuHolder")) << "the main menu";
    EXPECT_FALSE(Shown(hub, "BuyCards")) << "the buy card panel";
    EXPECT_TRUE(hub["state"]["HubSystems"]);
    EXPECT_FALSE(hub["state"]["PreparedSystems"]);
}

}  // namespace
