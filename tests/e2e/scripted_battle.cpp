/*
 * Builds a battle as a list of JSON steps which the game executable plays later. The helpers
 * append to that list, and nothing runs until playBattle() hands it to play(). SetUp() starts it
 * with the way from the hub to the board, so a test's own steps follow the camera flight.
 */
#include "tests/e2e/scripted_battle.h"


namespace e2e {

void ScriptedBattle::SetUp() {
    GameRun::SetUp();
    steps = Json::array({
        {{"wait_until", "PlayButton"}, {"timeout", 5}},
        {{"wait_seconds", 1}},
        {{"tap", "PlayButton"}},
        {{"wait_until", "BuyCard0"}, {"timeout", 5}},
        {{"wait_seconds", kFlightSeconds}},
    });
}

void ScriptedBattle::buy(int card, double waitSeconds) {
    if (waitSeconds > 0) steps.push_back({{"wait_seconds", waitSeconds}});
    steps.push_back({{"tap", "BuyCard" + std::to_string(card)}});
    steps.push_back({{"wait_frames", 2}});
}

void ScriptedBattle::drag(const std::string& from, const std::string& to, int frames) {
    steps.push_back({{"drag", {{"from", from}, {"to", to}, {"frames", frames}}}});
    steps.push_back({{"wait_frames", 2}});
}

void ScriptedBattle::wait(double seconds) { steps.push_back({{"wait_seconds", seconds}}); }

void ScriptedBattle::dump(const std::string& name) {
    steps.push_back({{"dump", path(name + ".json")}});
}

void ScriptedBattle::playBattle() {
    // The quit stays in the list, so a step added after this call would stand behind it.
    steps.push_back({{"quit", true}});
    play(steps, "battle", "--tutorial-stage 5" + (level ? " --level " + std::to_string(level) : ""));
}

// The pointers lead into snap, so it must outlive the result.
std::vector<const Json*> EntitiesWith(const Json& snap, const std::string& component) {
    std::vector<const Json*> out;
    for (const Json& e : snap["world"]["entities"])
        if (e["components"].contains(component)) out.push_back(&e);
    return out;
}

}  // namespace e2e
