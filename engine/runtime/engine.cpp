/*
 * Builds the engine from its configuration, swaps scenes and drives each frame. A frame passes
 * control in a fixed order between the active scene's callbacks and the services, which run in the
 * order they were added. Scene loads asked for during a frame wait in pendingLoad_ until its
 * destroys are done, while loadSceneNow builds at once; both end in buildScene. Services hear of a
 * scene before it is torn down and after its objects are born.
 */
#include "engine/runtime/engine.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <system_error>

#include "engine/content/assets.h"
#include "engine/content/loader.h"
#include "engine/content/template.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene.h"

namespace engine {

// The project is loaded in the initializer list, so a broken project file throws before the log
// file is opened or the data folder is created.
Engine::Engine(EngineConfig config)
    : random_(config.seed),
      project_(Project::Load(config.contentDir)),
      width_(config.screenWidth),
      height_(config.screenHeight),
      windowWidth_(config.screenWidth),
      windowHeight_(config.screenHeight) {
    log_.setConsole(config.consoleLog);
    if (!config.logFile.empty()) log_.openFile(config.logFile);
    app_.version = Application::BuildVersion();
    app_.dataPath = config.dataDir.empty() ? Application::DefaultDataPath() : config.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(app_.dataPath, ec);
    // The second test catches a path that exists but is not a folder when no error was reported.
    if (ec || !std::filesystem::is_directory(app_.dataPath))
        throw std::runtime_error("data folder '" + app_.dataPath + "' cannot be created: " +
                                 (ec ? ec.message() : std::string("not a folder")));
    assets_ = std::make_unique<Assets>(config.contentDir);
    assets_->registerKind<Template>("templates", ".json",
                                    [](const std::string& file, const std::string&, Assets&) {
                                        return std::make_unique<Template>(ReadJsonFile(file));
                                    });
    RegisterEngineComponents();
}

Rect Engine::PortraitColumn(int w, int h) {
    // Width over height of the widest and the narrowest portrait shape the game is laid out
    // for (9:16 and 9:21).
    constexpr double kWidest = 9.0 / 16.0, kNarrowest = 9.0 / 21.0;
    // A window of zero size would otherwise divide by zero below.
    w = std::max(w, 1), h = std::max(h, 1);
    int cw = w, ch = h;
    // At most one side is cut. A 1920 x 1080 window is too wide: the column is 608 wide (607.5
    // rounded) and starts at x = 656. A 400 x 1000 window is too narrow: the column is 933 high
    // and starts at y = 33.
    if (double(w) / h > kWidest) cw = std::max(1, int(std::lround(h * kWidest)));
    if (double(w) / h < kNarrowest) ch = std::max(1, int(std::lround(w / kNarrowest)));
    // Whole pixels, so that the column's edges fall between pixels.
    return {Vec2(float((w - cw) / 2), float((h - ch) / 2)), Vec2(float(cw), float(ch))};
}

Rect Engine::screenInWindow() const {
    return {screenOrigin_, screenSize()};
}

void Engine::setWindowSize(int w, int h) {
    const Rect column = PortraitColumn(w, h);
    windowWidth_ = std::max(w, 1), windowHeight_ = std::max(h, 1);
    width_ = int(column.size.x), height_ = int(column.size.y);
    screenOrigin_ = column.min;
}

// Without an earlier shutdown() the scene is still torn down here, but applicationQuit is not run.
// The scene goes before the services because its components reach them, and found_ is cleared
// before the services its raw pointers refer to.
Engine::~Engine() {
    if (!shutDown_ && scene_) {
        for (auto& s : services_) s->sceneUnloading(*scene_);
        scene_->tearDown();
    }
    scene_.reset();
    found_.clear();
    services_.clear();
}

void Engine::loadScene(int buildIndex) {
    // A refused index leaves an earlier valid request of the same frame pending.
    if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
        log_.error("scene load: build index " + std::to_string(buildIndex) +
                   " is outside the build list (0.." +
                   std::to_string(sceneCountInBuildSettings() - 1) + " in content/project.json)");
        return;
    }
    pendingLoad_ = buildIndex;
}

bool Engine::loadSceneNow(const std::string& name) {
    const auto& s = project_.scenes();
    // If the build list holds a name twice, the first entry is loaded.
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == name) return loadSceneNow(static_cast<int>(i));
    log_.error("scene load: no scene named '" + name +
               "' in the build list of content/project.json");
    return false;
}

bool Engine::loadSceneNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
        log_.error("scene load: build index " + std::to_string(buildIndex) +
                   " is outside the build list");
        return false;
    }
    return buildScene(buildIndex);
}

// The index must already be in range; both loadScene and loadSceneNow check it before it gets
// here.
bool Engine::buildScene(int buildIndex) {
    const std::string& name = project_.scenes()[buildIndex];
    const auto file = std::filesystem::path(assets_->contentDir()) / "scenes" / (name + ".json");
    // The new scene is built beside the current one and stays unborn until the current one is
    // gone: a file that does not parse, or names an object or asset that is not there, keeps
    // the current scene running untouched.
    auto next = std::make_unique<Scene>(*this, name, buildIndex);
    std::vector<SceneObject*> roots;
    try {
        roots = BuildSceneFile(*next, file);
    } catch (const std::exception& e) {
        // Only the half-built scene is torn down; scene_ has not been touched yet.
        next->tearDown();
        log_.error(std::string(e.what()) + " (scene " + name + " not loaded" +
                   (scene_ ? "; scene " + scene_->name() + " stays" : "") + ")");
        return false;
    }
    if (scene_) {
        // Services are told while the old scene's objects still exist, so they can let go of them
        // first.
        for (auto& s : services_) s->sceneUnloading(*scene_);
        scene_->tearDown();
        scene_.reset();
    }
    // Made current before any birth, so that code run by the births finds the new scene through
    // scene(). Services hear of it only once every root is born.
    scene_ = std::move(next);
    for (SceneObject* r : roots) scene_->birth(*r);
    for (auto& s : services_) s->sceneLoaded(*scene_);
    return true;
}

void Engine::frame(float dt) {
    if (dt < 0) dt = 0;
    time_.unscaledDeltaTime = dt;
    // A time scale of 0 stops scaled time and the fixed steps, while unscaledDeltaTime still
    // carries the real frame length.
    time_.deltaTime = dt * time_.timeScale;
    time_.frameCount++;

    // 1. Fixed steps.
    time_.fixedAccumulator = std::min(time_.fixedAccumulator + time_.deltaTime, Time::kMaxCatchUp);
    // A small tolerance keeps 0.02 s frames at exactly one step despite float rounding.
    while (time_.fixedAccumulator + 1e-6f >= Time::kFixedDeltaTime) {
        time_.fixedAccumulator -= Time::kFixedDeltaTime;
        // The tolerance lets a step begin a hair early, which can leave the remainder just below
        // zero.
        if (time_.fixedAccumulator < 0) time_.fixedAccumulator = 0;
        time_.inFixedStep = true;
        // During a step deltaTime reads as the fixed step's length; the frame's own value is put
        // back for the phases that follow.
        const float saved = time_.deltaTime;
        time_.deltaTime = Time::kFixedDeltaTime;
        if (scene_) scene_->runFixedUpdate();
        for (auto& s : services_) s->fixedStep(Time::kFixedDeltaTime);
        time_.deltaTime = saved;
        time_.inFixedStep = false;
    }

    // 2. Pointer input for the frame.
    Pointer::Raw& raw = pointer_.raw;
    const bool wasHeld = pointer_.held;
    // The events catch what the level alone misses: a press and release between two frames leaves
    // raw.pressed false, yet gives down and up in the same frame, with held false.
    pointer_.down = raw.pressEvent || (raw.pressed && !wasHeld);
    pointer_.up = raw.releaseEvent || (!raw.pressed && wasHeld);
    pointer_.held = raw.pressed;
    pointer_.position = raw.position;
    // Cleared once used, or the same click would be reported again next frame.
    raw.pressEvent = raw.releaseEvent = false;
    for (auto& s : services_) s->input();

    // Before the first load there is no scene, but the services still get their calls.
    if (scene_) {
        // 3-4. First-frame and per-frame callbacks.
        scene_->runStart();
        scene_->runUpdate();
        // 5. Wait routines, then tweens.
        scene_->runWaits(time_.deltaTime);
    }
    for (auto& s : services_) s->lateUpdate(time_.deltaTime);
    // 6. Animators and navigation.
    for (auto& s : services_) s->animate(time_.deltaTime);
    // 7. Destroys, then the pending scene load.
    if (scene_) scene_->flushDestroyed();
    if (pendingLoad_) {
        // The request is cleared before building, so a load asked for while the new scene is being
        // born is kept for the next frame.
        int index = *pendingLoad_;
        pendingLoad_.reset();
        buildScene(index);
    }
    // 8. Rendering.
    for (auto& s : services_) s->render();
    // The clock moves last, so everything run in this frame reads the time at which it began.
    time_.time += time_.deltaTime;
}

std::optional<Vec2> Engine::screenPositionOf(SceneObject& o) {
    for (auto& l : locators_)
        if (auto p = l(o)) return p;
    if (!scene_) return std::nullopt;
    Camera* cam = Camera::Main(*scene_);
    if (!cam) return std::nullopt;
    Vec3 s = cam->worldToScreenPoint(o.transform().position());
    // A point at or behind the camera's plane has no usable screen position.
    if (s.z <= 0) return std::nullopt;
    return Vec2(s.x, s.y);
}

void Engine::shutdown() {
    if (shutDown_) return;
    // Set before anything runs, so a repeated or nested call returns at once and the destructor
    // does not tear down again. The scene object itself lives on until the destructor.
    shutDown_ = true;
    if (scene_) {
        scene_->applicationQuit();
        for (auto& s : services_) s->sceneUnloading(*scene_);
        scene_->tearDown();
    }
}

}  // namespace engine
