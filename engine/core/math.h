#pragma once
// Vector maths for the engine and the game: glm types under our own names, and the rotation
// conventions content and code rely on.

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/vec.h"

namespace engine {

// Rotation from Euler angles in degrees, applied about z first, then x, then y
// (q = qy * qx * qz), the order the content's rotations are written in.
Quat QuatFromEuler(const Vec3& degrees);
// Euler angles in degrees (x, y, z) of a rotation, for the same z-x-y order; each in [0, 360).
Vec3 EulerFromQuat(const Quat& q);
// Spherical interpolation, shortest arc; t is clamped to [0, 1].
Quat Slerp(const Quat& a, const Quat& b, float t);
// Rotation whose forward (+z) points along `forward`, with `up` as close to +y as possible.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
// Linear interpolation of vectors, t clamped to [0, 1].
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};

// A rectangle in some space (screen pixels, reference units): its lower-left corner and its
// size.
struct Rect {
    Vec2 min{0, 0};
    Vec2 size{0, 0};
    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
};

}  // namespace engine
