#pragma once
// Installs the UI on an engine: the Sprite asset kind, the UI service (layout and pointer
// events each frame), the tween service and the analytics service, and the screen locator that
// lets scripted runs tap widgets by name. Windowed and headless runs call it alike, before
// the first scene loads.
#include "engine/runtime/service.h"

namespace engine {

class Engine;

void InstallUi(Engine& engine);

// Lays out every canvas at the start of the frame (before events) and again after scripts and
// tweens have moved things (before drawing); runs the scene's EventSystem in the input stage.
class UiService : public Service {
public:
    explicit UiService(Engine& engine) : engine_(engine) {}
    void input() override;
    void animate(float dt) override;
    void sceneLoaded(Scene& scene) override;
    void layoutAll();

private:
    Engine& engine_;
};

}  // namespace engine
