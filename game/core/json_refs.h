#pragma once
// How engine objects and engine value types read in world dumps: a scene object, transform or
// component prints its object's name, an asset its id, null prints null.
#include <nlohmann/json.hpp>

#include "engine/content/asset.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace engine {

class Animator;
class NavMeshAgent;
class Rigidbody;
class GraphicRaycaster;
class EventSystem;
class AnimationCurve;
class Camera;
class RectTransform;
class Text;

void to_json(nlohmann::ordered_json& j, const SceneObject* o);
void to_json(nlohmann::ordered_json& j, const Transform* t);
void to_json(nlohmann::ordered_json& j, const Component* c);
void to_json(nlohmann::ordered_json& j, const Asset* a);
// Engine components print their object's name, a curve its length; null stays null. Declared
// here one by one so that component headers need not include the engine services.
void to_json(nlohmann::ordered_json& j, const Animator* p);
void to_json(nlohmann::ordered_json& j, const NavMeshAgent* p);
void to_json(nlohmann::ordered_json& j, const Rigidbody* p);
void to_json(nlohmann::ordered_json& j, const GraphicRaycaster* p);
void to_json(nlohmann::ordered_json& j, const EventSystem* p);
void to_json(nlohmann::ordered_json& j, const AnimationCurve* p);
void to_json(nlohmann::ordered_json& j, const Camera* p);
void to_json(nlohmann::ordered_json& j, const RectTransform* p);
void to_json(nlohmann::ordered_json& j, const Text* p);

}  // namespace engine

namespace glm {
// [x, y, z] and, for rotations, Euler degrees [x, y, z] as content writes them.
void to_json(nlohmann::ordered_json& j, const vec2& v);
void to_json(nlohmann::ordered_json& j, const vec3& v);
void to_json(nlohmann::ordered_json& j, const quat& q);
}  // namespace glm
