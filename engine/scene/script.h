#pragma once
// Scene scripts: the game's classes attached to scene objects and called back by the engine.
// Callbacks reach a script only while it is active and enabled; any script can still be called
// directly. An exception escaping a callback is written to the engine log as an error naming
// the object and the script; the rest of that callback is skipped and the frame goes on.
//
// The scene calls Start, Update and FixedUpdate only on scripts whose type overrides them, so
// the thousands of scripts that only react to triggers or clicks cost a frame nothing. Which
// callbacks a type overrides is read from the type where it is created
// (SceneObject::addComponent<T>, ComponentRegistry::add<T>); a script built any other way and
// attached is called for all three.
//
// A script with nothing to do can sleep through its Update calls (sleepUpdate) and be woken by
// whatever gives it work again (wakeUpdate), or by a change of a gate it sleeps on: the Update
// pass skips a sleeping script by its entry in the scene's list, without reading the script.
// Sleeping is apart from being enabled: a sleeping script disabled and enabled again still
// sleeps, one woken while disabled is called once it is enabled, and one destroyed, or parked
// and handed out again, is done with sleeping.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/core/function.h"
#include "engine/scene/component.h"

namespace engine {

class Collider;
class Scene;

// Something many sleeping scripts depend on, such as the camera their Update places things
// through: a script sleeps on it as of a stamp, and the Update pass compares the gate's stamp
// before the sleepers' turns (at the start of the pass, and after every Update it calls while a
// sleeper is still ahead of it) and wakes every sleeper of a gate whose stamp moved. A stamp
// must never come back to a value it had before. Gates are made and kept by the scene
// (Scene::updateGate).
class UpdateGate {
public:
    virtual ~UpdateGate() = default;
    virtual unsigned long long stamp() const = 0;

private:
    friend class Scene;
    std::uint32_t index_ = 0;  // in the scene's gates
};

class Script : public Component {
public:
    // First frame: before the script's first Update, on the frame after it was created
    // (objects of a freshly loaded scene get it on the scene's first frame).
    virtual void Start() {}
    virtual void Update() {}
    // Each fixed step (0.02 s of game time), before the physics step.
    virtual void FixedUpdate() {}
    // Trigger overlaps reported by the physics step (the other collider of the pair).
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    // Once, when the object is destroyed or its scene is torn down.
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

    // Wait routine: calls `then` after `seconds` of scaled game time. A routine of a destroyed
    // script never calls back; one of an inactive script waits and calls when it is due.
    void StartWait(float seconds, UniqueFunction<void()> then);
    void StopAllWaits();

    bool started() const { return started_; }

    // Update calls resume from the next pass that has not gone past the script (this one's,
    // when woken by an earlier script's Update). Nothing for a script not in the Update pass.
    void wakeUpdate();
    bool updateAsleep() const;

    // The frame callbacks a script type overrides, as a set of bits.
    enum Callback : unsigned char {
        kStart = 1,
        kUpdate = 2,
        kFixedUpdate = 4,
        kEveryCallback = kStart | kUpdate | kFixedUpdate,
    };
    template <class T>
    static constexpr unsigned char CallbacksOf();
    // Tells a freshly made component of type T which callbacks its type overrides (nothing
    // when T is not a script). Must come before the component is attached.
    template <class T>
    static void NoteCallbacks(T& component);

protected:
    void OnDestroyed() final;
    // Stops this script's Update calls until wakeUpdate(). A script whose type does not
    // override Update, or that is not in a scene's passes (destroyed), does nothing.
    void sleepUpdate();
    // The same, and woken as well once `gate`'s stamp is no longer `seen` (the stamp the
    // script's last Update worked with). When it is no longer `seen` already, the script stays
    // awake.
    void sleepUpdate(UpdateGate& gate, unsigned long long seen);

private:
    friend class Scene;
    // Where the scene's pass lists hold the script (kNotListed: not in that list).
    static constexpr std::uint32_t kNotListed = UINT32_MAX;
    bool started_ = false;
    unsigned char callbacks_ = kEveryCallback;
    std::uint32_t pendingAt_ = kNotListed;  // waiting for its Start
    std::uint32_t updateAt_ = kNotListed;
    std::uint32_t fixedAt_ = kNotListed;
    // Place in the scene's birth order (ApplicationQuit goes in it).
    unsigned long long order_ = 0;
};

namespace script_overrides {
// `&T::Update` names Script's own public function unless T, or a class between them, declares
// Update again. An override declared protected or private cannot be named from here at all:
// that is an override too, so an expression that does not compile counts as one.
#define MERGEFRONT_SCRIPT_OVERRIDES(callback)                                   \
    template <class T>                                                          \
    constexpr bool callback() {                                                 \
        if constexpr (requires { &T::callback; })                               \
            return !std::is_same_v<decltype(&T::callback), void (Script::*)()>; \
        else                                                                    \
            return true;                                                        \
    }
MERGEFRONT_SCRIPT_OVERRIDES(Start)
MERGEFRONT_SCRIPT_OVERRIDES(Update)
MERGEFRONT_SCRIPT_OVERRIDES(FixedUpdate)
#undef MERGEFRONT_SCRIPT_OVERRIDES
}  // namespace script_overrides

template <class T>
constexpr unsigned char Script::CallbacksOf() {
    static_assert(std::is_base_of_v<Script, T>);
    return (script_overrides::Start<T>() ? kStart : 0) |
           (script_overrides::Update<T>() ? kUpdate : 0) |
           (script_overrides::FixedUpdate<T>() ? kFixedUpdate : 0);
}

template <class T>
void Script::NoteCallbacks(T& component) {
    if constexpr (std::is_base_of_v<Script, T>)
        static_cast<Script&>(component).callbacks_ = CallbacksOf<T>();
}

}  // namespace engine
