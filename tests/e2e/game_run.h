#pragma once
// End-to-end runs: the real executable, headless, on a data folder of the test's own, read back
// through the snapshot it writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace e2e {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

class GameRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("mergefront-e2e-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir / "data");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Runs `mergefront --headless <args>` on the test's data folder; its output goes to
    // <dir>/<name>.out. Fails the test when the run does not exit 0.
    void launch(const std::string& args, const std::string& name) {
        const std::string cmd = std::string("'") + MERGEFRONT_EXE + "' " +
                                (windowed ? "--fixed-dt 0.0166667 " : "--headless ") +
                                "--data-dir '" + (dir / "data").string() + "' " + args + " > '" +
                                (dir / (name + ".out")).string() + "' 2>&1";
        const int status = std::system(cmd.c_str());
        ASSERT_EQ(status, 0) << cmd << "\nlast lines of " << name << ".out:\n"
                             << tail(dir / (name + ".out"), 40);
    }
    // The last `lines` lines of a run's output, so that a run failing on a loaded CI machine says
    // why in the test's own log (the folder is gone once the test ends).
    static std::string tail(const fs::path& file, std::size_t lines) {
        std::ifstream in(file);
        std::vector<std::string> kept;
        for (std::string line; std::getline(in, line);) {
            kept.push_back(std::move(line));
            if (kept.size() > lines) kept.erase(kept.begin());
        }
        std::string text;
        for (const std::string& line : kept) text += line + "\n";
        return text.empty() ? "(no output)\n" : text;
    }
    // A run of `frames` frames; returns its snapshot at exit.
    Json run(int frames, const std::string& name) {
        launch("--frames " + std::to_string(frames) + " --dump '" + path(name + ".json") + "'",
               name);
        return snapshot(name + ".json");
    }
    // A scripted run (the steps' "dump" files name paths made with path()); `args` go on the
    // command line too (a start level or tutorial stage).
    void play(const Json& script, const std::string& name = "script",
              const std::string& args = "") {
        std::ofstream(dir / (name + ".steps.json")) << script.dump();
        launch("--seed 7 " + args + " --script '" + path(name + ".steps.json") + "'", name);
    }
    Json snapshot(const std::string& file) const {
        std::ifstream in(dir / file);
        EXPECT_TRUE(in) << "no snapshot " << file;
        return in ? Json::parse(in) : Json();
    }
    std::string path(const std::string& file) const { return (dir / file).string(); }
    fs::path dir;
    // Runs open the game's window instead (screenshot steps need one; tests run under xvfb),
    // with the headless frame time, so that a loaded machine plays the same frames.
    bool windowed = false;
};

// Script steps that buy a Vuvov whenever income pays for one and send it down the lane, until
// the victory's reward panel shows: how the end-to-end runs win a battle with the starting card.
inline Json SendVuvovsUntilTheReward() {
    return {{"repeat", 400},
            {"until", "RewardPanel"},
            {"steps", Json::array({
                          {{"tap", "BuyCard0"}},
                          {{"wait_frames", 2}},
                          {{"drag", {{"from", "Board/Slot0"}, {"to", "ForLanding"}, {"frames", 10}}}},
                          {{"wait_seconds", 1}},
                      })}};
}

// The first scene object with this name in a snapshot's scene tree, or null.
inline const Json* FindObject(const Json& scene, const std::string& name) {
    const Json* list = scene.is_array() ? &scene : scene.is_object() ? &scene["objects"] : nullptr;
    if (!list || !list->is_array()) return nullptr;
    for (const Json& o : *list) {
        if (o.value("name", "") == name) return &o;
        if (o.contains("children"))
            if (const Json* f = FindObject(o["children"], name)) return f;
    }
    return nullptr;
}

// The components of an entity in a snapshot's world, or null.
inline const Json* FindEntity(const Json& snap, int id) {
    for (const Json& e : snap["world"]["entities"])
        if (e["id"] == id) return &e["components"];
    return nullptr;
}

}  // namespace e2e
