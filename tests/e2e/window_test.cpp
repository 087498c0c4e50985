// A window made landscape while the game runs (the script's resize step, as a player dragging
// the window's border): the game goes on in a portrait column in its middle, and a tap on Play
// there starts the battle.
#include <gtest/gtest.h>

#include "tests/e2e/game_run.h"

namespace {

using e2e::Json;

class WindowSizes : public e2e::GameRun {};

TEST_F(WindowSizes, LandscapeWindowPlaysOnInAPortraitColumn) {
    play(Json::array({{{"wait_until", "PlayButton"}, {"timeout", 5}},
                      {{"wait_seconds", 1}},
                      {{"resize", {1920, 1080}}},
                      {{"wait_frames", 2}},
                      {{"dump", path("wide.json")}},
                      {{"tap", "PlayButton"}},
                      {{"wait_until", "BuyCard0"}, {"timeout", 5}},
                      {{"dump", path("battle.json")}},
                      {{"resize", {540, 960}}},
                      {{"wait_frames", 2}},
                      {{"dump", path("narrow.json")}},
                      {{"quit", true}}}),
         "resize", "--tutorial-stage 5");
    const Json wide = snapshot("wide.json");
    EXPECT_EQ(wide["screen"]["window"], Json::array({1920, 1080}));
    EXPECT_EQ(wide["screen"]["column"], Json::array({656, 0, 608, 1080}));
    // The Play button is found, and tapped, inside the column.
    EXPECT_TRUE(snapshot("battle.json")["state"]["PreparedSystems"]);
    EXPECT_EQ(snapshot("narrow.json")["screen"]["column"], Json::array({0, 0, 540, 960}));
}

}  // namespace
