/*
 * Each test gets its own engine over a fresh temporary data folder; teardown releases the engine,
 * then deletes the folder.
 */
#include "tests/game/fixture.h"

#include <random>
#include <system_error>

#include "game/game.h"

namespace game::test {

std::filesystem::path FreshFolder() {
    // Seeded once per process, so later calls continue one sequence and get different names.
    static std::mt19937_64 rng(std::random_device{}());
    auto dir =
        std::filesystem::temp_directory_path() / ("mergefront-game-" + std::to_string(rng()));
    std::filesystem::create_directories(dir);
    return dir;
}

void GameFixture::SetUp() {
    data = FreshFolder();
    MakeEngine();
}

void GameFixture::TearDown() {
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}

void GameFixture::MakeEngine(const std::filesystem::path& content) {
    // The old engine is destroyed before the new one is built, so two never share the data folder.
    engine.reset();
    engine::EngineConfig cfg;
    cfg.contentDir = content;
    cfg.dataDir = data;
    cfg.consoleLog = false;
    engine = std::make_unique<engine::Engine>(cfg);
    InstallServices(*engine);
}

bool GameFixture::logged(const std::string& text) const {
    for (auto& e : engine->log().entries())
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

int GameFixture::count(engine::LogLevel level) const {
    int n = 0;
    for (auto& e : engine->log().entries()) n += e.level == level;
    return n;
}

}  // namespace game::test
