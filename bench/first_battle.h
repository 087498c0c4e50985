#pragma once
// The real game, headless, in its first battle: a fresh data folder, every service a run
// installs, the null renderer, and the frames of the opening camera flight already played.
// Whole-frame benchmarks start from here.
//
// A fresh player plays the first battle as the tutorial, whose hints hold the fight; a player
// past the tutorial starts it from the menu's Play button, and the fight runs once the camera
// has landed. The tutorial's state is static (it outlives scenes), so every FirstBattle sets it
// again before the boot.
#include <filesystem>
#include <memory>
#include <string>

namespace ecs {
class World;
}
namespace engine {
class Engine;
}
namespace game {
class EcsStartup;
class GameState;
}  // namespace game

namespace bench {

class FirstBattle {
public:
    static constexpr float kFrame = 1.0f / 60;

    enum class Start { Tutorial, FromMenu };
    explicit FirstBattle(Start start = Start::Tutorial);
    ~FirstBattle();
    FirstBattle(const FirstBattle&) = delete;
    FirstBattle& operator=(const FirstBattle&) = delete;

    // Empty when the battle is running; otherwise what went wrong (for SkipWithError).
    const std::string& error() const { return error_; }
    // The first error the engine log holds (empty when none): a benchmark that finds the game
    // in an unexpected state says why.
    std::string firstLoggedError() const;

    engine::Engine& engine() { return *engine_; }
    game::EcsStartup& startup() { return *startup_; }
    game::GameState& state();
    ecs::World& world();
    void frame() const;
    void frames(int count) const;

private:
    std::filesystem::path data_;
    std::unique_ptr<engine::Engine> engine_;
    game::EcsStartup* startup_ = nullptr;
    std::string error_;
};

}  // namespace bench
