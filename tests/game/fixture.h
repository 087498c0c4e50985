#pragma once
// A small engine for game tests: the test content folder (boot, two play scenes, an empty
// scene), a fresh data folder per test, the services installed as the executable installs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "game/game.h"

namespace game::test {

inline std::filesystem::path FreshFolder() {
    static std::mt19937_64 rng(std::random_device{}());
    auto dir =
        std::filesystem::temp_directory_path() / ("mergefront-game-" + std::to_string(rng()));
    std::filesystem::create_directories(dir);
    return dir;
}

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        data = FreshFolder();
        MakeEngine();
    }
    void TearDown() override {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    void MakeEngine(const std::filesystem::path& content = MERGEFRONT_TEST_CONTENT_DIR) {
        engine.reset();
        engine::EngineConfig cfg;
        cfg.contentDir = content;
        cfg.dataDir = data;
        cfg.consoleLog = false;
        engine = std::make_unique<engine::Engine>(cfg);
        InstallServices(*engine);
    }
    std::string file(const char* name) const { return (data / name).string(); }
    // Some entry contains `text`.
    bool logged(const std::string& text) const {
        for (auto& e : engine->log().entries())
            if (e.text.find(text) != std::string::npos) return true;
        return false;
    }
    int count(engine::LogLevel level) const {
        int n = 0;
        for (auto& e : engine->log().entries()) n += e.level == level;
        return n;
    }

    std::filesystem::path data;
    std::unique_ptr<engine::Engine> engine;
};

}  // namespace game::test
