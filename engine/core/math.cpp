/*
 * Converts between Euler angles and quaternions, builds look rotations and interpolates. Rotations
 * are put together from the shared axis constants, and results are normalized so that rounding
 * does not build up.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
Quat AxisAngle(float degrees, const Vec3& axis) {
    return glm::angleAxis(glm::radians(degrees), axis);
}
float Wrap360(float deg) {
    float w = std::fmod(deg, 360.0f);
    if (w < 0) w += 360.0f;
    // -90 becomes 270; a hair under a full turn, such as 359.9998, reads as 0.
    if (w >= 359.9995f) w = 0.0f;
    return w;
}
}  // namespace

Quat QuatFromEuler(const Vec3& d) {
    return glm::normalize(AxisAngle(d.y, kUp) * AxisAngle(d.x, kRight) * AxisAngle(d.z, kForward));
}

Vec3 EulerFromQuat(const Quat& qIn) {
    // Decompose R = Ry * Rx * Rz. The rotation's third row/columns give x from -m[2][1].
    Quat q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
    float sx = -m[2][1];
    // Rounding can push the sine just past 1, where asin gives NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold z into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // b and -b are the same rotation; the one nearer a gives the shorter arc.
    Quat bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(glm::slerp(a, bb, t));
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    Vec3 f = forward / len;
    Vec3 u = up;
    // An up parallel to forward makes the cross product vanish. Looking straight up, f.y is 1 and
    // kForward stands in.
    if (std::abs(glm::dot(glm::normalize(u), f)) > 0.9999f)
        u = std::abs(f.y) < 0.9f ? kUp : kForward;
    Vec3 r = glm::normalize(glm::cross(u, f));
    Vec3 uu = glm::cross(f, r);
    glm::mat3 m(r, uu, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}

}  // namespace engine
