#pragma once
// An engine service with work in the frame (physics, navigation, animation, tweens, UI,
// rendering). The engine calls each stage of every service in the order the services were
// added; docs/architecture.md gives the frame order.
namespace engine {

class Scene;

class Service {
public:
    virtual ~Service() = default;
    // After the scripts' fixed callbacks of each fixed step: physics and trigger reports.
    virtual void fixedStep(float /*fixedDt*/) {}
    // Start of the frame, after the pointer state is set: UI events (clicks, scroll drags).
    virtual void input() {}
    // After the scripts' Update and the wait routines: tweens.
    virtual void lateUpdate(float /*dt*/) {}
    // Animators, navigation agents.
    virtual void animate(float /*dt*/) {}
    // End of the frame, after destroys and scene loads: drawing.
    virtual void render() {}
    // A scene has been built (its objects exist, first-frame callbacks not run yet),
    // and a scene is about to be torn down.
    virtual void sceneLoaded(Scene&) {}
    virtual void sceneUnloading(Scene&) {}
};

}  // namespace engine
