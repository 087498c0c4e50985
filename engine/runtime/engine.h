#pragma once
// The engine: owns the log, time, random source, application, content, pointer, services and
// the active scene, and runs one frame at a time in a fixed order (docs/architecture.md):
//   1. fixed steps: scripts' FixedUpdate, then services' fixedStep (physics, trigger reports)
//   2. pointer input for the frame, services' input (UI events)
//   3. first-frame callbacks (Start)
//   4. per-frame callbacks (Update)
//   5. wait routines, then services' lateUpdate (tweens)
//   6. services' animate (animators and their events, navigation agents)
//   7. end-of-frame destroys, then the pending scene load
//   8. services' render
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/content/project.h"
#include "engine/core/app.h"
#include "engine/core/function.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/vec.h"
#include "engine/input/pointer.h"
#include "engine/runtime/service.h"

namespace engine {

using Json = nlohmann::ordered_json;
class Assets;
class Scene;
class SceneObject;
struct Rect;

struct EngineConfig {
    std::string contentDir;
    std::string dataDir;  // created if missing
    int screenWidth = 540;
    int screenHeight = 960;
    uint64_t seed = 1;
    bool consoleLog = true;
    std::string logFile;  // empty: none
};

class Engine {
public:
    // Throws ContentError (broken project file) or std::runtime_error (data folder not usable).
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Log& log() { return log_; }
    Time& time() { return time_; }
    Random& random() { return random_; }
    Application& app() { return app_; }
    const Project& project() const { return project_; }
    Assets& assets() { return *assets_; }
    Pointer& pointer() { return pointer_; }

    // The game's screen: what the camera, the canvas and the pointer work in (pixels). It is
    // the whole window unless the window is wider than 9:16 or narrower than 9:21, the
    // portrait shapes the game is laid out for; then it is the largest column of the nearest
    // of those shapes, centred in the window, with bars beside it (or above and below).
    Vec2 screenSize() const { return {float(width_), float(height_)}; }
    // Where the screen is in the window: its lower-left corner (window pixels, origin
    // bottom-left) and its size.
    Rect screenInWindow() const;
    Vec2 windowSize() const { return {float(windowWidth_), float(windowHeight_)}; }
    // A window of this size (pixels): the screen becomes its portrait column.
    void setWindowSize(int w, int h);
    // The screen alone, filling a window of its size (headless runs, tests).
    void setScreenSize(int w, int h) {
        width_ = windowWidth_ = w, height_ = windowHeight_ = h;
        screenOrigin_ = {0, 0};
    }
    // The portrait column of a window of `w` x `h` pixels (see screenSize).
    static Rect PortraitColumn(int w, int h);

    // The active scene (nullptr before the first load).
    Scene* scene() { return scene_.get(); }
    int sceneCountInBuildSettings() const { return static_cast<int>(project_.scenes().size()); }
    // Loads the scene at the end of the current frame (an index outside the build list is an
    // error in the log and nothing happens). The last request of a frame wins.
    void loadScene(int buildIndex);
    // Loads right away (start-up, tests). Returns false after logging when it fails.
    bool loadSceneNow(int buildIndex);
    bool loadSceneNow(const std::string& name);

    template <class S, class... A>
    S& addService(A&&... args) {
        auto s = std::make_unique<S>(std::forward<A>(args)...);
        S& ref = *s;
        services_.push_back(std::move(s));
        serviceTypes_.push_back(std::type_index(typeid(S)));
        found_.clear();  // a type asked for before may have an answer now
        return ref;
    }
    // The first service of type S (or derived from it), or nullptr. Looked up once per type
    // and engine, then read from a slot: per-frame code may ask freely.
    template <class S>
    S* service() const {
        static const size_t slot = NextServiceSlot();
        if (slot < found_.size() && found_[slot].known) return static_cast<S*>(found_[slot].service);
        S* hit = nullptr;
        for (auto& s : services_)
            if ((hit = dynamic_cast<S*>(s.get()))) break;
        if (slot >= found_.size()) found_.resize(slot + 1);
        found_[slot] = {hit, true};
        return hit;
    }

    // Screen position of an object for scripted input: services add locators (the UI canvas
    // knows widget rectangles); the first that answers wins, else the object's position is
    // projected through the main camera.
    using ScreenLocator = UniqueFunction<std::optional<Vec2>(SceneObject&)>;
    void addScreenLocator(ScreenLocator l) { locators_.push_back(std::move(l)); }
    std::optional<Vec2> screenPositionOf(SceneObject& o);

    // Extra sections of the snapshot (--dump): the game adds "world", "state", "tutorial".
    using SnapshotSection = UniqueFunction<Json()>;
    void addSnapshotSection(std::string name, SnapshotSection s) {
        sections_.emplace_back(std::move(name), std::move(s));
    }
    const std::vector<std::pair<std::string, SnapshotSection>>& snapshotSections() const {
        return sections_;
    }

    // One frame of `dt` unscaled seconds.
    void frame(float dt);
    // Application quit: OnApplicationQuit on every script, then the scene is torn down.
    void shutdown();

private:
    // Index of a service type in found_, the same for every engine of the process.
    static size_t NextServiceSlot() {
        static size_t next = 0;
        return next++;
    }
    struct Found {
        void* service = nullptr;
        bool known = false;
    };
    bool buildScene(int buildIndex);
    Log log_;
    Time time_;
    Random random_;
    Application app_;
    Project project_;
    std::unique_ptr<Assets> assets_;
    Pointer pointer_;
    int width_, height_;
    int windowWidth_, windowHeight_;
    Vec2 screenOrigin_{0, 0};
    std::vector<std::unique_ptr<Service>> services_;
    std::vector<std::type_index> serviceTypes_;
    mutable std::vector<Found> found_;
    std::unique_ptr<Scene> scene_;
    std::optional<int> pendingLoad_;
    std::vector<ScreenLocator> locators_;
    std::vector<std::pair<std::string, SnapshotSection>> sections_;
    bool shutDown_ = false;
};

}  // namespace engine
