// Every shipped screen is rendered in a real window (under xvfb) and each label it draws is
// measured on the frame itself: its size at the reference resolution and its contrast against
// what is drawn behind it (the game's "readability" script step, app/readability.h). The runs
// draw only the frames they measure, so they play at headless speed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/game_run.h"

namespace {

using e2e::Json;
namespace fs = std::filesystem;

class Readability : public e2e::GameRun {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
        GameRun::SetUp();
        windowed = true;
    }
    void measure(Json& steps, const std::string& screen) {
        steps.push_back({{"readability", path(screen + ".readability.json")}});
        screens.push_back(screen);
    }
    // Plays the steps at the smallest and the middle phone size, each from the same saves, and
    // checks every screen measured on the way: thin strokes at the small size lose contrast to
    // their edges, so a label can pass at one size and fail at the other.
    void playAndCheck(Json steps, const std::string& args, const std::string& name) {
        steps.push_back({{"quit", true}});
        const fs::path start = dir / "data-at-start";
        fs::remove_all(start);
        fs::create_directories(dir / "data");
        fs::copy(dir / "data", start, fs::copy_options::recursive);
        for (const char* size : {"540x960", "720x1280"}) {
            SCOPED_TRACE(size);
            fs::remove_all(dir / "data");
            fs::copy(start, dir / "data", fs::copy_options::recursive);
            for (const std::string& screen : screens) fs::remove(dir / (screen + ".readability.json"));
            play(steps, name + "-" + size, std::string("--size ") + size + " --draw-only-shots " + args);
            for (const std::string& screen : screens) {
                SCOPED_TRACE(screen);
                const Json report = snapshot(screen + ".readability.json");
                int judged = 0;
                for (const Json& label : report["labels"]) judged += label["shown"].get<bool>();
                EXPECT_GT(judged, 0) << "no label measured on the " << screen << " screen";
                for (const Json& p : report["problems"]) ADD_FAILURE() << p.get<std::string>();
            }
        }
        screens.clear();
    }
    // A player past the tutorial with a Tinki, a Sparky and a Bable in the deck and the other
    // kinds in the collection: every element's label shows on the cards. The saves are written by
    // the game's own save code, as the game would have written them.
    std::string pastTheTutorial(int level) {
        writeCards({"Tinki", "Sparky", "Bable"}, {"Vuvov", "Slev"});
        return "--tutorial-stage 5 --level " + std::to_string(level);
    }
    std::vector<std::string> screens;
};

TEST_F(Readability, HubCollectionAndBattleWithMonstersOnTheField) {
    Json steps = Json::array({{{"wait_until", "PlayButton"}, {"timeout", 5}},
                              {{"wait_seconds", 1.2}}});
    measure(steps, "hub");
    steps.push_back({{"tap", "CollectionButton"}});
    steps.push_back({{"wait_seconds", 1.5}});
    measure(steps, "collection");
    steps.push_back({{"tap", "PlayButton"}});  // closes the view
    steps.push_back({{"wait_seconds", 1.5}});
    steps.push_back({{"tap", "PlayButton"}});
    steps.push_back({{"wait_until", "BuyCard0"}, {"timeout", 5}});
    steps.push_back({{"wait_seconds", 2.5}});
    for (int card : {0, 1, 2}) {
        steps.push_back({{"wait_seconds", 2}});
        steps.push_back({{"tap", "BuyCard" + std::to_string(card)}});
    }
    steps.push_back({{"wait_seconds", 1}});
    steps.push_back({{"drag", {{"from", "Board/Slot0"}, {"to", "ForLanding"}, {"frames", 15}}}});
    steps.push_back({{"wait_seconds", 2}});
    measure(steps, "battle");
    playAndCheck(steps, pastTheTutorial(7), "hub");
}

TEST_F(Readability, VictoryRewardAndDefeat) {
    // Vuvovs sent down the first level's lane until the enemy tower falls.
    Json steps = Json::array({{{"wait_until", "PlayButton"}, {"timeout", 5}},
                              {{"wait_seconds", 1}},
                              {{"tap", "PlayButton"}},
                              {{"wait_until", "BuyCard0"}, {"timeout", 5}},
                              {{"wait_seconds", 2.5}},
                              e2e::SendVuvovsUntilTheReward(),
                              {{"wait_seconds", 1.5}}});
    measure(steps, "victory");
    steps.push_back({{"tap", "Reward"}});
    steps.push_back({{"wait_seconds", 1.5}});
    measure(steps, "reward");
    playAndCheck(steps, "--tutorial-stage 5", "won");

    fs::remove_all(dir / "data");
    steps = Json::array({{{"wait_until", "PlayButton"}, {"timeout", 5}},
                         {{"wait_seconds", 1}},
                         {{"tap", "PlayButton"}},
                         {{"wait_until", "LoseBody"}, {"timeout", 900}},
                         {{"wait_seconds", 1.5}}});
    measure(steps, "defeat");
    playAndCheck(steps, "--tutorial-stage 5", "lost");
}

TEST_F(Readability, TutorialHints) {
    Json steps = Json::array({{{"wait_until", "BuyCard0"}, {"timeout", 10}},
                              {{"wait_seconds", 3}}});
    measure(steps, "hint-buy");
    playAndCheck(steps, "", "first-battle");

    steps = Json::array({{{"wait_seconds", 1.5}}});
    measure(steps, "hint-collection");
    steps.push_back({{"tap", "CollectionButton"}});
    steps.push_back({{"wait_seconds", 2}});
    measure(steps, "hint-new-card");
    playAndCheck(steps, "--level 2 --tutorial-stage 3", "hub-hints");
}

// The check catches a label that does not read: the Air ribbon's label turned white on Air's
// pale blue, in a copy of the shipped content.
TEST_F(Readability, FailsOnAWhiteLabelOnAirsColour) {
    const fs::path content = dir / "content";
    fs::copy(MERGEFRONT_CONTENT_DIR, content, fs::copy_options::recursive);
    const fs::path card = content / "templates" / "CollectionCard.json";
    Json t;
    {
        std::ifstream in(card);
        t = Json::parse(in);
    }
    bool changed = false;
    std::function<void(Json&, const std::string&)> walk = [&](Json& o, const std::string& path) {
        if (path.size() >= 9 && path.compare(path.size() - 9, 9, "Air/Label") == 0)
            for (Json& c : o["components"])
                if (c["type"] == "Text") c["color"] = {1, 1, 1, 1}, changed = true;
        if (o.contains("children"))
            for (Json& ch : o["children"]) walk(ch, path + "/" + ch.value("name", ""));
    };
    walk(t, "");
    ASSERT_TRUE(changed) << "the card has no Air/Label text";
    std::ofstream(card) << t.dump(2);

    Json steps = Json::array({{{"wait_until", "PlayButton"}, {"timeout", 5}},
                              {{"wait_seconds", 1.2}},
                              {{"readability", path("hub.readability.json")}},
                              {{"quit", true}}});
    play(steps, "broken", "--size 720x1280 --draw-only-shots --content '" + content.string() +
                              "' " + pastTheTutorial(7));
    const Json report = snapshot("hub.readability.json");
    ASSERT_EQ(report["problems"].size(), 1u) << report["problems"].dump(2);
    const std::string problem = report["problems"][0];
    EXPECT_NE(problem.find("Air/Label: 'Air' has a contrast of"), std::string::npos) << problem;
}

}  // namespace
