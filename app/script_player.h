#pragma once
// Scripted runs (--script FILE): a JSON array of steps played frame by frame, driving the
// same pointer state a finger or mouse would. Docs: README "Scripted runs".
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class Engine;
}

namespace app {

struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A pointer position: pixels, or the name of an active object resolved when the step runs.
struct ScriptPoint {
    std::optional<engine::Vec2> pixels;
    std::string objectName;
};

struct ScriptStep {
    enum class Kind {
        WaitFrames,
        WaitSeconds,
        Down,
        Move,
        Up,
        Tap,
        Drag,
        Dump,
        Screenshot,
        Quit
    } kind;
    long long frames = 0;
    double seconds = 0;
    ScriptPoint at, to;
    std::string file;
};

class ScriptPlayer {
public:
    // Throws ScriptError naming the file, the step number and what is wrong.
    static ScriptPlayer Load(const std::filesystem::path& file);
    static ScriptPlayer Parse(const std::string& json, const std::string& name);

    // Hooks for the steps that do not drive the pointer.
    std::function<void(const std::filesystem::path&)> onDump;
    std::function<void(const std::filesystem::path&)> onScreenshot;

    // Sets up the pointer for the coming frame. Steps that take no frame (dump, screenshot)
    // run here too. Throws ScriptError when a named object cannot be resolved.
    void beforeFrame(engine::Engine& engine);
    void afterFrame(engine::Engine& engine);
    bool finished() const { return index_ >= steps_.size(); }
    bool quitRequested() const { return quit_; }
    const std::vector<ScriptStep>& steps() const { return steps_; }

private:
    engine::Vec2 resolve(engine::Engine& engine, const ScriptPoint& p) const;
    std::string name_;
    std::vector<ScriptStep> steps_;
    size_t index_ = 0;
    long long stepFrame_ = 0;  // frames spent in the current step
    double stepTime_ = 0;      // game seconds spent in the current step
    engine::Vec2 dragFrom_{}, dragTo_{};
    bool quit_ = false;
};

}  // namespace app
