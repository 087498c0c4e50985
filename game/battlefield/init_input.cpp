/*
 * Creates the entity that carries touch input and connects it to the interface's raycaster and
 * event system. Either may be missing: that is logged and the entity is created all the same.
 */
#include "game/battlefield/init_input.h"

#include <fmt/core.h>

#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"

namespace game {

void InitInput::Init() {
    engine::Engine& eng = state->engine();
    engine::Scene& scene = *eng.scene();
    const int e = world->NewEntity();
    state->InputEntity = e;
    InputComponent& input = inputs->Add(e);
    // Null when the scene has none; InputSystem::HitInterface tests for that before casting.
    input.Raycaster = scene.findObjectOfType<engine::GraphicRaycaster>();
    input.EventSystem = scene.findObjectOfType<engine::EventSystem>();
    // Both branches log at warning level, so a warning with an object name here means success.
    if (input.EventSystem)
        eng.log().warning(fmt::format("{} (EventSystem)", input.EventSystem->object().name()));
    else
        eng.log().warning(fmt::format(
            "InitInput: scene '{}' has no active EventSystem; add one under the interface canvas",
            scene.name()));
    if (!input.Raycaster)
        eng.log().warning(fmt::format(
            "InitInput: scene '{}' has no active GraphicRaycaster, so touches reach no interface "
            "widget; put one on the interface canvas",
            scene.name()));
}

}  // namespace game
