#pragma once
// 3D primitives described in content, drawn by the main camera: a shape of a colour, sized
// in the object's local space (then scaled by the transform).
#include <string>

#include "engine/content/fields.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

// On a cache line of its own start, in two lines: the first holds the component's flags, the
// draw list's place, the kind and the extents, so that giving an ended effect back (OnDisable)
// reads one line of each mesh; the second the shape's name and the colours.
class alignas(64) MeshRenderer : public Component {
public:
    enum class Shape { Box, Sphere, Capsule, Cylinder, Cone, Plane };

private:
    friend class DrawList;
    Shape kind_ = Shape::Box;
    int drawSlot_ = -1;  // its place in the draw list while listed

public:
    // box | sphere | capsule | cylinder | cone | plane. All are centred on `center` (the
    // object's origin by default, in its local units); a plane lies flat (normal +y); size is
    // the full extent per axis (a capsule's height includes its caps, its radius is half the x
    // size). An off-centre shape lets one object carry a look whose middle is not its origin,
    // such as a board whose slots are its only children.
    Vec3 size{1, 1, 1};
    Vec3 center{0, 0, 0};
    std::string shape = "box";
    Color color{1, 1, 1, 1};
    // A rim of this colour drawn round the shape's silhouette, a few pixels wide whatever the
    // distance (monsters, so that they read on any ground). Alpha 0, the default: none. Only
    // opaque shapes get one.
    Color outline{0, 0, 0, 0};

    static void Fields(FieldList<MeshRenderer>& f) {
        f("shape", &MeshRenderer::shape)("color", &MeshRenderer::color)(
            "size", &MeshRenderer::size)("center", &MeshRenderer::center)("outline",
                                                                          &MeshRenderer::outline);
    }

    Shape shapeKind() const { return kind_; }
    bool reusable() const override { return true; }  // kind_ is rebuilt by OnCreate

protected:
    // An unknown shape is a content error in the log, and the mesh draws as a box.
    void OnCreate() override;
    // Joins and leaves the renderer's draw list.
    void OnEnable() override;
    void OnDisable() override;
};

// The scene's sun: shines along the object's forward. Without one, light comes from above
// and behind the camera's usual position (down and forward).
class DirectionalLight : public Component {
public:
    Color color{1, 1, 1, 1};
    float intensity = 1.0f;
    Color ambient{0.45f, 0.45f, 0.5f, 1};

    static void Fields(FieldList<DirectionalLight>& f) {
        f("color", &DirectionalLight::color)("intensity", &DirectionalLight::intensity)(
            "ambient", &DirectionalLight::ambient);
    }

protected:
    // Joins and leaves the renderer's lights.
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
