#include "engine/scene/camera.h"

#include <vector>

#include "engine/content/fields.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"

namespace engine {

void Camera::Fields(FieldList<Camera>& f) {
    f("fieldOfView", &Camera::fieldOfView)("nearClip", &Camera::nearClip)(
        "farClip", &Camera::farClip)("background", &Camera::background);
}

namespace {

// Every active and enabled camera of the process, whatever its scene: a scene has one or two.
std::vector<Camera*>& LiveCameras() {
    static std::vector<Camera*> live;
    return live;
}

}  // namespace

void Camera::OnEnable() {
    LiveCameras().push_back(this);
}

void Camera::OnDisable() {
    std::erase(LiveCameras(), this);
}

Camera* Camera::Main(Scene& scene) {
    // A candidate is on (listed) and stays past this frame: a camera whose object is being
    // destroyed, or has not been born yet, is never handed out, however many are tagged.
    auto candidate = [&](const Camera& c) {
        return &c.scene() == &scene && !c.object().destroyPending() &&
               c.object().compareTag("MainCamera");
    };
    Camera* found = nullptr;
    int tagged = 0;
    for (Camera* c : LiveCameras())
        if (candidate(*c) && !tagged++) found = c;
    if (tagged <= 1) return found;
    // Several: of the same candidates, the first in scene order.
    found = nullptr;
    scene.forEachObject([&](SceneObject& o) {
        if (found || !o.compareTag("MainCamera") || !o.activeInHierarchy()) return;
        for (Camera* c : LiveCameras())
            if (&c->object() == &o && candidate(*c)) {
                found = c;
                return;
            }
    });
    return found;
}

Mat4 Camera::view() const {
    // The camera looks along its +z; GL's view space looks along -z, hence the flip.
    const Transform& t = transform();
    Mat4 rigid = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(rigid);
}

Mat4 Camera::projection(float aspect) const {
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

const Camera::Projection& Camera::cachedProjection() const {
    const Vec2 size = engine().screenSize();
    const unsigned long long version = transform().version();
    Projection& p = cache_;
    if (!p.valid || p.version != version || p.screen != size || p.fieldOfView != fieldOfView ||
        p.nearClip != nearClip || p.farClip != farClip) {
        static unsigned long long stamps = 0;  // 64 bits: never handed out twice
        p.stamp = ++stamps;
        p.version = version;
        p.screen = size;
        p.fieldOfView = fieldOfView;
        p.nearClip = nearClip;
        p.farClip = farClip;
        p.viewProjection = projection(size.x / size.y) * view();
        p.position = transform().position();
        p.forward = transform().forward();
        p.valid = true;
    }
    return p;
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
    const Projection& p = cachedProjection();
    const Vec2 size = p.screen;
    const Vec4 clip = p.viewProjection * Vec4(world, 1.0f);
    const float depth = glm::dot(world - p.position, p.forward);
    if (std::abs(clip.w) < 1e-6f) return {0, 0, depth};
    const Vec3 ndc = Vec3(clip) / clip.w;
    return {(ndc.x + 1) * 0.5f * size.x, (ndc.y + 1) * 0.5f * size.y, depth};
}

Ray Camera::screenPointToRay(const Vec2& screen) const {
    const Vec2 size = engine().screenSize();
    const Mat4 inv = glm::inverse(projection(size.x / size.y) * view());
    const Vec2 ndc{screen.x / size.x * 2 - 1, screen.y / size.y * 2 - 1};
    Vec4 nearP = inv * Vec4(ndc, -1, 1);
    Vec4 farP = inv * Vec4(ndc, 1, 1);
    const Vec3 a = Vec3(nearP) / nearP.w;
    const Vec3 b = Vec3(farP) / farP.w;
    return {a, glm::normalize(b - a)};
}

}  // namespace engine
