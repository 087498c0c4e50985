#pragma once
// A perspective camera on a scene object. The main camera is the active object tagged
// "MainCamera" that carries one. Screen points are pixels, origin at the bottom left, y up.
#include "engine/content/fields_fwd.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
};

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    Color background{0.53f, 0.75f, 0.92f, 1.0f};

    static void Fields(FieldList<Camera>& f);

    // The scene's main camera, or nullptr: found among the cameras that are active and enabled
    // (they are listed as they become so) and whose object is not being destroyed, the first
    // in scene order when several are tagged. Only that case walks the scene.
    static Camera* Main(Scene& scene);

    Mat4 view() const;
    Mat4 projection(float aspect) const;
    // Pixel position (x, y) and depth along the view (z, world units; negative behind).
    // Reuses the view and projection of the last call while the camera's pose, its settings
    // and the screen size are unchanged (a hundred health bars project through it each frame).
    Vec3 worldToScreenPoint(const Vec3& world) const;
    Ray screenPointToRay(const Vec2& screen) const;
    // Changes whenever what worldToScreenPoint gives may have changed (the camera's pose, its
    // settings, the screen size), and never takes a value it, or another camera, had before:
    // whoever placed things on the screen through the camera compares it to know whether to
    // place them again.
    unsigned long long projectionStamp() const { return cachedProjection().stamp; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Projection {
        unsigned long long stamp = 0;
        unsigned long long version = 0;
        Vec2 screen{0, 0};
        float fieldOfView = 0, nearClip = 0, farClip = 0;
        bool valid = false;
        Mat4 viewProjection{1};
        Vec3 position{0}, forward{0, 0, 1};
    };
    const Projection& cachedProjection() const;
    mutable Projection cache_;
};

}  // namespace engine
