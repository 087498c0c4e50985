#pragma once
// The engine's vector and colour types (glm's, under our own names), for headers that hold them
// by value without doing maths on them; the quaternion and the matrix are only named here (their
// definitions bring in most of glm). engine/core/math.h has the operations and the conventions.
#include <glm/fwd.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  // complete with engine/core/math.h
using Mat4 = glm::mat4;  // complete with engine/core/math.h

// Linear RGBA, each channel 0..1.
using Color = glm::vec4;

}  // namespace engine
