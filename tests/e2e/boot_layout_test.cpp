// The executable's first screen, headless: a fresh data folder opens the first tutorial battle
// (buy cards shown, menu hidden, preparation mode), and settings past the tutorial open the hub
// (menu shown, hub mode).
#include <gtest/gtest.h>

#include <string>

#include "game/core/save_files.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::Json;

class BootLayout : public e2e::GameRun {
protected:
    // Runs 90 frames (1.5 s: the interface's slides have ended) and returns the snapshot.
    Json run(const std::string& name) { return GameRun::run(90, name); }
    // Whether the named interface object is shown (active) in the snapshot.
    static bool Shown(const Json& snap, const std::string& name) {
        const Json* o = e2e::FindObject(snap["scene"], name);
        EXPECT_TRUE(o) << "the snapshot has no object '" << name << "'";
        return o && o->value("active", false);
    }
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
