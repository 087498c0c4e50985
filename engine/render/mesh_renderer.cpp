/*
 * Turns a mesh's shape name from content into an enum once, when the component is created, and
 * keeps meshes and lights on the renderer's lists between their OnEnable and OnDisable.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/render/renderer.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_object.h"

namespace engine {

void MeshRenderer::OnCreate() {
    static const std::pair<const char*, Shape> kShapes[] = {
        {"box", Shape::Box},           {"sphere", Shape::Sphere}, {"capsule", Shape::Capsule},
        {"cylinder", Shape::Cylinder}, {"cone", Shape::Cone},     {"plane", Shape::Plane}};
    for (auto& [name, kind] : kShapes)
        if (shape == name) {
            kind_ = kind;
            return;
        }
    // Set even though Box is the default: the component can be reused, and kind_ may still hold
    // the shape of its earlier use.
    kind_ = Shape::Box;
    engine().log().error(
        "content: object '" + object().name() + "': MeshRenderer shape '" + shape +
        "' is unknown (use box, sphere, capsule, cylinder, cone or plane); drawing a box");
}

void MeshRenderer::OnEnable() {
    if (Renderer* r = engine().service<Renderer>()) r->add(*this);
}

void MeshRenderer::OnDisable() {
    // A negative slot means the mesh is not listed, so there is nothing to remove.
    if (drawSlot_ < 0) return;
    if (Renderer* r = engine().service<Renderer>()) r->remove(*this);
}

void DirectionalLight::OnEnable() {
    if (Renderer* r = engine().service<Renderer>()) r->add(*this);
}

void DirectionalLight::OnDisable() {
    if (Renderer* r = engine().service<Renderer>()) r->remove(*this);
}

}  // namespace engine
