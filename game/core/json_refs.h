#pragma once
// How component fields read in world dumps, for the components.cpp file of each folder (which
// describes its components with ECS_DESCRIBE) and the converters' definitions. Every pointer to
// a class (a scene object, transform, component, asset or curve) and every ObjectRef goes
// through one converter, PointerToJson: an
// object, transform or component prints its object's name, an asset its id, a curve its length
// ({"lastKeyTime": t}), null (or a freed object) prints null. Vectors and quaternions print as
// content writes them: [x, y] and [x, y, z], rotations as Euler degrees [x, y, z].
//
// The converters are nlohmann's serializer specialisations, so no overload lives in the
// engine's or glm's namespaces and a pointer type nobody converts fails at link time (add it to
// json_refs.cpp of the folder that owns the type) instead of printing "<ptr>".
#include <type_traits>

#include <nlohmann/json_fwd.hpp>

#include "ecs/describe.hpp"
#include "engine/core/vec.h"
#include "engine/scene/object_ref.h"

namespace engine {
class SceneObject;
class Transform;
class Animator;
class NavMeshAgent;
class Rigidbody;
class GraphicRaycaster;
class EventSystem;
class AnimationCurve;
class Camera;
class RectTransform;
class Text;
}  // namespace engine

namespace game {

struct MonsterVisualAndAnimations;

// Nested records print the way saves write them.
void to_json(nlohmann::ordered_json& j, const MonsterVisualAndAnimations& v);

// Defined for each pointee type in json_refs.cpp, where the type is complete: component
// headers only declare most of the types they point at.
template <class T>
void PointerToJson(nlohmann::ordered_json& j, const T* p);

}  // namespace game

namespace nlohmann {

template <class T>
struct adl_serializer<T*, std::enable_if_t<std::is_class_v<T>>> {
    static void to_json(ordered_json& j, const T* p) { game::PointerToJson(j, p); }
};

template <class T>
struct adl_serializer<engine::ObjectRef<T>> {
    static void to_json(ordered_json& j, const engine::ObjectRef<T>& r) {
        game::PointerToJson(j, static_cast<const T*>(r.get()));
    }
};

template <>
struct adl_serializer<engine::Vec2> {
    static void to_json(ordered_json& j, const engine::Vec2& v);
};
template <>
struct adl_serializer<engine::Vec3> {
    static void to_json(ordered_json& j, const engine::Vec3& v);
};
template <>
struct adl_serializer<engine::Quat> {
    static void to_json(ordered_json& j, const engine::Quat& q);
};

}  // namespace nlohmann
