#pragma once
// A small engine for game tests: the test content folder (boot, two play scenes, an empty
// scene), a fresh data folder per test, the services installed as the executable installs them.
// The fixtures' bodies are in their .cpp files, compiled once for the whole test executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"

namespace game::test {

// A new, empty folder under the system's temporary folder.
std::filesystem::path FreshFolder();

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A new engine on `content` and the test's data folder, with the game's services installed.
    void MakeEngine(const std::filesystem::path& content = MERGEFRONT_TEST_CONTENT_DIR);
    std::string file(const char* name) const { return (data / name).string(); }
    // Some entry contains `text`.
    bool logged(const std::string& text) const;
    int count(engine::LogLevel level) const;

    std::filesystem::path data;
    std::unique_ptr<engine::Engine> engine;
};

}  // namespace game::test
