#pragma once
// A battle played by script on the real executable: a save past the tutorial (level 1 unless a
// test asks for another, the starting Vuvov in deck slot 0), Play from the hub, the camera
// flight, then the test's own steps. Tests add their steps with buy(), drag() and the rest, and
// read the snapshots back.
#include <string>
#include <vector>

#include "tests/e2e/game_run.h"

namespace e2e {

class ScriptedBattle : public GameRun {
protected:
    void SetUp() override;

    // Taps the buy card of deck slot `card` once it can be afforded (waits for income first).
    void buy(int card = 0, double waitSeconds = 0);
    // A finger drag between two named points (paths such as "Board/Slot0" or objects).
    void drag(const std::string& from, const std::string& to, int frames = 20);
    void wait(double seconds);
    // A snapshot at this point of the script, read back with snapshot(name + ".json").
    void dump(const std::string& name);
    // Plays every step, then quits.
    void playBattle();

    // The level the battle is played at (0: the data folder's own, level 1 in a new one); the
    // settings are written by the game's own --level before it boots.
    int level = 0;
    // The camera flight to the board takes 2 s; a little more lets the board settle.
    static constexpr double kFlightSeconds = 2.5;
    Json steps;
};

// Every entity of a snapshot carrying this component.
std::vector<const Json*> EntitiesWith(const Json& snap, const std::string& component);

}  // namespace e2e
