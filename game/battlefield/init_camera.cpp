/*
 * Looks up the battle camera and gathers what the camera moves need into one component on a new
 * entity. All checks precede any change to the world or the shared state, so a throw leaves both
 * as they were.
 */
#include "game/battlefield/init_camera.h"

#include <fmt/core.h>

#include <stdexcept>

#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/camera.h"
#include "game/core/scripts.h"

namespace game {

void InitCamera::Init() {
    engine::Scene& scene = *state->engine().scene();
    engine::SceneObject* object = scene.findWithTag("MainCamera");
    if (!object)
        throw std::runtime_error(fmt::format(
            "InitCamera: scene '{}' has no active object tagged \"MainCamera\"; add the battle "
            "camera (with a Camera and a CameraMB) under its holder object",
            scene.name()));
    auto* camera = object->getComponent<engine::Camera>();
    auto* mb = object->getComponent<CameraMB>();
    // When both components are missing, the message names the Camera first.
    if (!camera || !mb)
        throw std::runtime_error(fmt::format(
            "InitCamera: camera object '{}' in scene '{}' has no {}; the camera flight needs both "
            "a Camera and a CameraMB with its AnimationCurve",
            object->name(), scene.name(), !camera ? "Camera" : "CameraMB"));

    // The lookups come first so that a broken scene leaves no empty entity behind.
    const int entity = world->NewEntity();
    state->CameraEntity = entity;
    CameraComponent& c = cameras->Add(entity);
    c.CameraObject = object;
    engine::Transform* holder = object->transform().parent();
    // A camera at the scene root has no parent, so both holder fields are null and no error is
    // raised.
    c.HolderObject = holder ? &holder->object() : nullptr;
    c.CameraTransform = &object->transform();
    c.HolderTransform = holder;
    // Points into the CameraMB rather than copying the curve, so that script has to outlive the
    // component.
    c.CameraAnimationCurve = &mb->AnimationCurve;
    c.Camera = camera;
    c.isOnBoard = false;
}

}  // namespace game
