#pragma once
// A battle played by script on the real executable: a save past the tutorial (level 1 unless a
// test asks for another, the starting Vuvov in deck slot 0), Play from the hub, the camera
// flight, then the test's own steps. Tests add their steps with buy(), drag() and the rest, and
// read the snapshots back.
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/game_run.h"

namespace e2e {

class ScriptedBattle : public GameRun {
protected:
    void SetUp() override {
        GameRun::SetUp();
        steps = Json::array({
            {{"wait_until", "PlayButton"}, {"timeout", 5}},
            {{"wait_seconds", 1}},
            {{"tap", "PlayButton"}},
            {{"wait_until", "BuyCard0"}, {"timeout", 5}},
            {{"wait_seconds", kFlightSeconds}},
        });
    }

    // Taps the buy card of deck slot `card` once it can be afforded (waits for income first).
    void buy(int card = 0, double waitSeconds = 0) {
        if (waitSeconds > 0) steps.push_back({{"wait_seconds", waitSeconds}});
        steps.push_back({{"tap", "BuyCard" + std::to_string(card)}});
        steps.push_back({{"wait_frames", 2}});
    }
    // A finger drag between two named points (paths such as "Board/Slot0" or objects).
    void drag(const std::string& from, const std::string& to, int frames = 20) {
        steps.push_back({{"drag", {{"from", from}, {"to", to}, {"frames", frames}}}});
        steps.push_back({{"wait_frames", 2}});
    }
    void wait(double seconds) { steps.push_back({{"wait_seconds", seconds}}); }
    // A snapshot at this point of the script, read back with snapshot(name + ".json").
    void dump(const std::string& name) { steps.push_back({{"dump", path(name + ".json")}}); }
    // Plays every step, then quits.
    void playBattle() {
        steps.push_back({{"quit", true}});
        play(steps, "battle", "--tutorial-stage 5" + (level ? " --level " + std::to_string(level) : ""));
        if (HasFatalFailure()) {
            std::ifstream out(dir / "battle.out");
            std::string line, tail;
            while (std::getline(out, line))
                if (line.find("error") != std::string::npos ||
                    line.find("script") != std::string::npos)
                    tail += line + "\n";
            ADD_FAILURE() << "the run's errors:\n" << tail;
        }
    }

    // The level the battle is played at (0: the data folder's own, level 1 in a new one); the
    // settings are written by the game's own --level before it boots.
    int level = 0;
    // The camera flight to the board takes 2 s; a little more lets the board settle.
    static constexpr double kFlightSeconds = 2.5;
    Json steps;
};

// Every entity of a snapshot carrying this component.
inline std::vector<const Json*> EntitiesWith(const Json& snap, const std::string& component) {
    std::vector<const Json*> out;
    for (const Json& e : snap["world"]["entities"])
        if (e["components"].contains(component)) out.push_back(&e);
    return out;
}

}  // namespace e2e
