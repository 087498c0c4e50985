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
class GlRenderer;
class PlatformWindow;
}  // namespace engine
namespace game {
class EcsStartup;
class GameState;
}  // namespace game

namespace bench {

class FirstBattle {
public:
    static constexpr float kFrame = 1.0f / 60;

    enum class Start { Tutorial, FromMenu };
    // Drawn: the OpenGL renderer draws every frame into a window of this size, which needs a
    // display (xvfb-run); error() says so when none opens. Otherwise the null renderer.
    struct Window {
        int width = 540, height = 960;
    };
    explicit FirstBattle(Start start = Start::Tutorial, const Window* drawn = nullptr);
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
    // The drawn battle's renderer and window (null for the null renderer).
    engine::GlRenderer* renderer() const { return renderer_; }
    engine::PlatformWindow* window() const { return window_.get(); }

private:
    std::filesystem::path data_;
    std::unique_ptr<engine::PlatformWindow> window_;  // outlives the engine and its renderer
    std::unique_ptr<engine::Engine> engine_;
    engine::GlRenderer* renderer_ = nullptr;
    game::EcsStartup* startup_ = nullptr;
    std::string error_;
};

}  // namespace bench
