#pragma once
// End-to-end runs: the real executable, headless, on a data folder of the test's own, read back
// through the snapshot it writes. The bodies are in game_run.cpp, compiled once.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

namespace e2e {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

class GameRun : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs `mergefront --headless <args>` on the test's data folder; its output goes to
    // <dir>/<name>.out. Fails the test when the run does not exit 0.
    void launch(const std::string& args, const std::string& name);
    // The last `lines` lines of a run's output, so that a run failing on a loaded CI machine says
    // why in the test's own log (the folder is gone once the test ends).
    static std::string tail(const fs::path& file, std::size_t lines);
    // A run of `frames` frames; returns its snapshot at exit.
    Json run(int frames, const std::string& name);
    // A scripted run (the steps' "dump" files name paths made with path()); `args` go on the
    // command line too (a start level or tutorial stage).
    void play(const Json& script, const std::string& name = "script",
              const std::string& args = "");
    // Writes the deck and the collection the run starts with, through the game's own save code,
    // from the shipped monster records by kind ("Vuvov"...; "" leaves a deck place free).
    void writeCards(std::initializer_list<const char*> deck,
                    std::initializer_list<const char*> collection);
    Json snapshot(const std::string& file) const;
    std::string path(const std::string& file) const { return (dir / file).string(); }
    fs::path dir;
    // Runs open the game's window instead (screenshot steps need one; tests run under xvfb),
    // with the headless frame time, so that a loaded machine plays the same frames.
    bool windowed = false;
};

// Script steps that buy a Vuvov whenever income pays for one and send it down the lane, until
// the victory's reward panel shows: how the end-to-end runs win a battle with the starting card.
Json SendVuvovsUntilTheReward();

// The first scene object with this name in a snapshot's scene tree, or null.
const Json* FindObject(const Json& scene, const std::string& name);

// The components of an entity in a snapshot's world, or null.
const Json* FindEntity(const Json& snap, int id);

}  // namespace e2e
