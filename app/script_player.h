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
class SceneObject;
}  // namespace engine

namespace app {

struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A pointer position: pixels, or an active object resolved when the step runs, named by its
// name or by the end of its path of names ("Board/Slot0").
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
        Readability,  // the readability report of the frame (app/readability.h) into `file`
        Resize,  // the window to `width` x `height` pixels
        Quit,
        WaitUntil,  // `at.objectName` active and on the screen, at most `seconds` of game time
        Repeat      // `body` up to `frames` times, ending as soon as `until` is active
    } kind;
    long long frames = 0;
    double seconds = 0;
    ScriptPoint at, to;
    std::string file;
    int width = 0, height = 0;
    std::string until;
    std::vector<ScriptStep> body;
};

class ScriptPlayer {
public:
    // Throws ScriptError naming the file, the step number and what is wrong.
    static ScriptPlayer Load(const std::filesystem::path& file);
    static ScriptPlayer Parse(const std::string& json, const std::string& name);

    // Hooks for the steps that do not drive the pointer.
    std::function<void(const std::filesystem::path&)> onDump;
    std::function<void(const std::filesystem::path&)> onScreenshot;
    std::function<void(int width, int height)> onResize;
    std::function<void(const std::filesystem::path&)> onReadability;

    // Sets up the pointer for the coming frame. Steps that take no frame (dump, screenshot)
    // run here too. Throws ScriptError when a named object cannot be resolved.
    void beforeFrame(engine::Engine& engine);
    void afterFrame(engine::Engine& engine);
    bool finished() const { return started_ && stack_.empty(); }
    bool quitRequested() const { return quit_; }
    const std::vector<ScriptStep>& steps() const { return steps_; }

    // The active objects a script name stands for: the name itself, or with slashes the
    // objects whose path of names ends with those names.
    static std::vector<engine::SceneObject*> FindNamed(engine::Engine& engine,
                                                       const std::string& name);

private:
    // One list of steps being played: the script itself, or a repeat's body.
    struct Level {
        const std::vector<ScriptStep>* steps;
        size_t index = 0;
        const ScriptStep* repeat = nullptr;  // the repeat step this is the body of
        long long round = 0;                 // rounds of the body done
    };
    // The step to play now (entering and leaving repeats on the way), or null at the end.
    const ScriptStep* current(engine::Engine& engine);
    void advance();
    // "step 3" or, inside repeats, "step 3.2".
    std::string where() const;
    bool shown(engine::Engine& engine, const std::string& name) const;
    engine::Vec2 resolve(engine::Engine& engine, const ScriptPoint& p) const;
    std::string name_;
    std::vector<ScriptStep> steps_;
    std::vector<Level> stack_;  // filled on the first frame (it points into steps_)
    bool started_ = false;
    long long stepFrame_ = 0;  // frames spent in the current step
    double stepTime_ = 0;      // game seconds spent in the current step
    engine::Vec2 dragFrom_{}, dragTo_{};
    bool quit_ = false;
};

}  // namespace app
