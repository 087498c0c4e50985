#pragma once
// Scene scripts: the game's classes attached to scene objects and called back by the engine.
// Callbacks reach a script only while it is active and enabled; any script can still be called
// directly. An exception escaping a callback is written to the engine log as an error naming
// the object and the script; the rest of that callback is skipped and the frame goes on.
#include <cstddef>

#include "engine/core/function.h"
#include "engine/scene/component.h"

namespace engine {

class Collider;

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

protected:
    void OnDestroyed() final;

private:
    friend class Scene;
    bool started_ = false;
    size_t sceneIndex_ = 0;  // where its scene's list of scripts holds it
};

}  // namespace engine
