// A window made landscape while the game runs (the script's resize step, as a player dragging
// the window's border): the game goes on in a portrait column in its middle, and a tap on Play
// there starts the battle. And a windowed scripted run that replays to the same snapshot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/game_run.h"

namespace {

using e2e::Json;
namespace fs = std::filesystem;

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

// In a window, a script's run gives the same snapshot every time, however busy the machine or
// the display: the frame time is fixed, and nothing the display or the clock does reaches the
// game (its pointer, the size after a resize, the log).
class WindowedReplay : public e2e::GameRun {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
        GameRun::SetUp();
        windowed = true;
    }
    std::string dumpText(const std::string& file) const {
        std::ifstream in(dir / file);
        EXPECT_TRUE(in) << "no snapshot " << file;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(WindowedReplay, TheSameScriptTwiceGivesTheSameSnapshot) {
    // Taps, a resize, and a card held on the board while time passes before it is dropped.
    const Json steps = Json::array(
        {{{"wait_until", "PlayButton"}, {"timeout", 5}},
         {{"wait_seconds", 1}},
         {{"tap", "CollectionButton"}},
         {{"wait_seconds", 1.5}},
         {{"tap", "PlayButton"}},
         {{"wait_seconds", 1.5}},
         {{"resize", {600, 1000}}},
         {{"wait_frames", 2}},
         {{"tap", "PlayButton"}},
         {{"wait_until", "BuyCard0"}, {"timeout", 5}},
         {{"wait_seconds", 2.5}},
         {{"tap", "BuyCard0"}},
         {{"wait_seconds", 1}},
         {{"down", "Board/Slot0"}},
         {{"wait_seconds", 2}},
         {{"move", "ForLanding"}},
         {{"wait_seconds", 1}},
         {{"up", "ForLanding"}},
         {{"wait_seconds", 3}},
         {{"dump", path("end.json")}},
         {{"quit", true}}});
    std::string first;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        play(steps, "replay", "--draw-only-shots --tutorial-stage 5 --level 3");
        const std::string text = dumpText("end.json");
        if (run == 0) {
            first = text;
            continue;
        }
        if (text == first) continue;
        // Name the sections that differ rather than printing two whole worlds.
        const Json a = Json::parse(first), b = Json::parse(text);
        for (auto it = a.begin(); it != a.end(); ++it)
            EXPECT_TRUE(it.value() == b.value(it.key(), Json()))
                << "the snapshot's " << it.key() << " differs between the runs";
        for (auto it = b.begin(); it != b.end(); ++it)
            EXPECT_TRUE(a.contains(it.key())) << "only the second snapshot has " << it.key();
        ADD_FAILURE() << "the two runs' snapshots differ";
    }
}

}  // namespace
