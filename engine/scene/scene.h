#pragma once
// A loaded scene: the tree of scene objects, their scripts' callbacks, wait routines and
// deferred destruction.
//
// Destroying an object (destroy) marks it and its descendants; they are torn down at the end of
// the frame (after animators, before the pending scene load and rendering): OnDisable, then
// OnDestroy for scripts, then the memory is freed. Until then they stay in the tree and can be
// found and called; destroyPending() tells.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/function.h"
#include "engine/core/math.h"
#include "engine/scene/object_table.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/script.h"

namespace engine {

class Engine;
class Template;
struct TemplatePool;

class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return *engine_; }
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }

    // A new empty object (active, "Untagged", layer 0), last child of `parent` or last root.
    SceneObject& createObject(std::string name, Transform* parent = nullptr);
    // Clones a template at a world position and rotation, optionally as the last child of
    // `parent` (the world pose is the one given).
    SceneObject& instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                             Transform* parent = nullptr);
    // Clones a template under `parent` keeping the template's own local pose.
    SceneObject& instantiate(const Template& t, Transform* parent);
    // By template id from the content folder; throws ContentError naming the id.
    SceneObject& instantiate(const std::string& templateId, const Vec3& position,
                             const Quat& rotation, Transform* parent = nullptr);

    void destroy(SceneObject& object);
    // Destroys the object after `seconds` of scaled time (effects that end themselves).
    void destroy(SceneObject& object, float seconds);

    // Root objects in scene order.
    const std::vector<Transform*>& roots() const {
        if (rootHoles_) closeUpRoots();
        return roots_;
    }
    // Lookups over active objects in scene order (pre-order from the roots).
    SceneObject* find(const std::string& name) const;
    std::vector<SceneObject*> findAll(const std::string& name) const;
    SceneObject* findWithTag(const std::string& tag) const;
    std::vector<SceneObject*> findAllWithTag(const std::string& tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    // "Root/Child/Grandchild", active or not; nullptr when a step is missing.
    SceneObject* findByPath(const std::string& path) const;
    // An object that still exists (not yet freed), by id; weak handles use it.
    SceneObject* findById(unsigned long long id) const;
    // Objects in the scene (parked instances waiting for reuse are not).
    size_t objectCount() const { return objects_.size(); }
    // Parked instances of a template, ready for its next instantiate.
    size_t parkedCount(const Template& t) const;
    // Builds instances of a reusable template and parks them until `count` are parked (at most
    // the pool's limit per template), so that many can be in play at once before an
    // instantiate has to build one: a scene calls it as it starts for the effects its busiest
    // moments need. The instances get no callbacks until they are handed out. Returns the
    // parked count: 0 for a template with a component that cannot be reused. Throws
    // ContentError for a broken template, as instantiate does.
    size_t prepare(const Template& t, size_t count);

    // Pre-order over every object (active or not).
    void forEachObject(FunctionRef<void(SceneObject&)> f) const;

    // Runs `f` as a callback of `c`: an exception is logged as an error naming the object and
    // the component's type, and swallowed.
    void invoke(Component& c, const char* callback, FunctionRef<void()> f);

    // How many scripts each of the frame's passes visits: those waiting for their Start, and
    // those whose type overrides Update or FixedUpdate (listed whether active or not).
    struct ScriptPasses {
        size_t waitingForStart = 0;
        size_t update = 0;
        size_t fixedUpdate = 0;
    };
    ScriptPasses scriptPasses() const;

    // ---- driven by the engine, in the frame order of docs/architecture.md ----
    void runStart();
    void runUpdate();
    void runFixedUpdate();
    void runWaits(float dt);
    void flushDestroyed();
    void applicationQuit();
    // Tears every object down (OnDisable, OnDestroy) and empties the scene.
    void tearDown();

    // The gate made by `make` for (kind, key) the first time it is asked for, kept until the
    // scene is torn down: scripts that depend on the same thing share one (Script::sleepUpdate).
    // `kind` tells the makers apart (the address of something of their own), `key` the things.
    UpdateGate& updateGate(const void* kind, const void* key,
                           FunctionRef<std::unique_ptr<UpdateGate>()> make);

    // Wait routines (Script::StartWait); an empty `then` is no routine.
    void addWait(Script& s, float seconds, UniqueFunction<void()> then);
    void cancelWaits(const Script& s);

    // Brings freshly built objects to life: OnCreate for every component of the tree,
    // then OnEnable where active. Content loading calls it once the tree is complete.
    void birth(SceneObject& root);
    // Takes ownership of an object under `parent` (nullptr: last root). Objects adopted unborn
    // (content loading) get no callbacks until birth().
    SceneObject& adopt(std::unique_ptr<SceneObject> o, Transform* parent, bool born);
    // Frees an object tree at once (no end-of-frame wait): unborn trees that failed to load.
    void discard(SceneObject& root) { freeTree(root); }

private:
    friend class SceneObject;
    friend class Transform;
    friend class Component;
    void registerComponent(Component& c);

    // A script in one of the frame's pass lists. `run` is what the pass asks of the script:
    // live (its OnEnable has run and its OnDisable has not), and for Update and FixedUpdate
    // started too; so a pass reads its list and touches only the scripts it calls.
    struct ScriptSlot {
        Script* script = nullptr;  // null: taken out (destroyed, or started)
        bool run = false;
        bool asleep = false;     // Update only: Script::sleepUpdate
        std::uint16_t gate = 0;  // asleep on gates_[gate - 1]; 0: until woken
    };
    // In birth order; a script that leaves leaves a hole, closed up between passes. `due` has
    // a bit per slot, set while the pass is to call it (run and not asleep): a pass reads the
    // bits and touches the slots, and the scripts, it calls, so the scripts that do not run
    // (inactive, asleep, taken out) cost it a bit each.
    struct ScriptList {
        std::vector<ScriptSlot> slots;
        std::vector<std::uint64_t> due;
        size_t holes = 0;
        size_t firstHole = SIZE_MAX;  // closing up starts there
        void push(const ScriptSlot& slot);
        void leave(size_t at);
        // Sets slot at's bit from the slot.
        void refresh(size_t at);
        // The first slot at or after `from` and before `end` whose bit is set; `end` if none.
        size_t nextDue(size_t from, size_t end) const;
    };
    // A gate and the scripts asleep on it, all of which slept as of `seen`.
    struct Gate {
        const void* kind;
        const void* key;
        std::unique_ptr<UpdateGate> gate;
        unsigned long long seen = 0;
        size_t sleepers = 0;
        // Every sleeper's Update slot lies in [low, high] (bounds: woken ones may have left them),
        // so a wake reads only that stretch of the list.
        size_t low = 0, high = 0;
    };
    friend class Script;
    void sleepUpdate(Script& s, UpdateGate* gate, unsigned long long seen);
    void wakeUpdate(Script& s);
    bool updateAsleep(const Script& s) const;
    // Wakes the sleepers of every gate whose stamp moved since they slept.
    void checkGates();
    void wakeGate(Gate& g);
    // Takes slot `at` of the Update list out of its sleep.
    void wakeSlot(size_t at);
    // Lists a new script: waiting for its Start, and in the Update and FixedUpdate lists its
    // type asks for.
    void addScript(Script& s);
    // Takes a script out of every list (its object is freed or parked).
    void removeScript(Script& s);
    // Brings the script's `run` flags in line with its live_ and started_.
    void scriptStateChanged(Script& s);
    static void closeUp(ScriptList& list, std::uint32_t Script::*at);
    // closeUp of the Update list, with the gates' bounds brought down with their sleepers.
    void closeUpUpdates();
    // Calls `call` on every script of the list whose entry says it runs, in the list's order;
    // `gated`: the list's sleepers may sleep on gates, looked at between the calls.
    void runPass(const ScriptList& list, const char* callback, void (Script::*call)(), bool gated);
    void freeTree(SceneObject& o);
    // A root that leaves leaves a hole in roots_ (found by SceneObject::rootAt_, not searched
    // for): roots() and the end of a frame close them up.
    void removeRoot(Transform& t);
    void addRoot(Transform& t, int index = -1);
    void closeUpRoots() const;
    // Pooling (scene_pool.cpp).
    SceneObject* reuseInstance(const Template& t, Transform* parent);
    void keepForReuse(const Template& t, SceneObject& root);
    // `sameTree`: the tree is known to be the template's still.
    bool park(SceneObject& root, bool sameTree);

    Engine* engine_;
    std::string name_;
    int buildIndex_;
    ObjectTable objects_;
    mutable std::vector<Transform*> roots_;  // null: a hole
    mutable size_t rootHoles_ = 0;
    ScriptList waitingForStart_, updates_, fixedUpdates_;
    std::vector<Gate> gates_;
    size_t gatedSleepers_ = 0;  // of every gate
    // At or above the Update slot of every gated sleeper (closing up only lowers slots): the
    // pass looks at the gates only while one may be ahead of it.
    size_t gatedHigh_ = 0;
    unsigned long long scriptsBorn_ = 0;
    std::vector<unsigned long long> pendingDestroy_;
    std::vector<unsigned long long> destroyBatch_;
    std::unique_ptr<TemplatePool> pool_;
    class Scratch;
    std::vector<std::unique_ptr<std::vector<SceneObject*>>> scratch_;
    size_t scratchUsed_ = 0;
    struct Wait {
        Script* script;
        float remaining;
        UniqueFunction<void()> then;
        bool cancelled = false;
    };
    std::vector<Wait> waits_;
    // Timed destroys (destroy(object, seconds)) count down by what they have left: those with
    // the same time left (a burst of effects made in one frame with one lifetime) share one
    // countdown, so a frame subtracts its time once for each and reads their objects only when
    // they are due. Two times that are equal stay equal, so sharing changes no frame.
    struct TimedDestroy {
        unsigned long long id;
        unsigned long long order;  // asked for in this order: due ones are destroyed in it
        std::uint32_t next;        // in its countdown's chain, or in the free ones
    };
    struct Countdown {
        float remaining;
        std::uint32_t first, last;  // chain of timedDestroys_
    };
    static constexpr std::uint32_t kNoTimed = UINT32_MAX;
    std::vector<TimedDestroy> timedDestroys_;
    std::uint32_t freeTimed_ = kNoTimed;
    unsigned long long timedOrder_ = 0;
    std::vector<Countdown> countdowns_;
    std::vector<TimedDestroy> dueTimed_;  // scratch
    bool tearingDown_ = false;
};

template <class T>
T* Scene::findObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    forEachObject([&](SceneObject& o) {
        if (found || (!includeInactive && !o.activeInHierarchy())) return;
        found = o.getComponent<T>();
    });
    return found;
}

template <class T>
std::vector<T*> Scene::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    forEachObject([&](SceneObject& o) {
        if (!includeInactive && !o.activeInHierarchy()) return;
        for (T* t : o.getComponents<T>()) out.push_back(t);
    });
    return out;
}

}  // namespace engine
