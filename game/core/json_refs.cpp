/*
 * Turns references, vectors and rotations into JSON for world dumps. The explicit instantiations
 * give the serializers declared in the header something to link against for each engine class and
 * core script listed, because the complete types are included here. The remaining converters
 * handle a nested record through its field list and the vector types as plain arrays.
 */
#include "game/core/json_refs.h"

#include <nlohmann/json.hpp>

#include "engine/animation/animator.h"
#include "engine/animation/curve.h"
#include "engine/content/asset.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "engine/scene/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "game/core/pointer_to_json.h"
#include "game/core/records.h"
#include "game/core/resources_mb.h"
#include "game/core/scripts.h"

namespace game {

using nlohmann::ordered_json;

// The engine's pointee types and core's scripts; each subsystem instantiates its own scripts
// in its json_refs.cpp.
template void PointerToJson(ordered_json&, const engine::SceneObject*);
// The program may hold one explicit instantiation definition for each type, so a type listed here
// must not be listed again in another folder's json_refs.cpp.
template void PointerToJson(ordered_json&, const engine::Transform*);
template void PointerToJson(ordered_json&, const engine::AnimationCurve*);
template void PointerToJson(ordered_json&, const engine::Animator*);
template void PointerToJson(ordered_json&, const engine::Camera*);
template void PointerToJson(ordered_json&, const engine::Canvas*);
template void PointerToJson(ordered_json&, const engine::EventSystem*);
template void PointerToJson(ordered_json&, const engine::GraphicRaycaster*);
template void PointerToJson(ordered_json&, const engine::NavMeshAgent*);
template void PointerToJson(ordered_json&, const engine::RectTransform*);
template void PointerToJson(ordered_json&, const engine::Rigidbody*);
template void PointerToJson(ordered_json&, const engine::Text*);
template void PointerToJson(ordered_json&, const BaseTagMB*);
template void PointerToJson(ordered_json&, const CardInfo*);
template void PointerToJson(ordered_json&, const ResourcesMB*);

void to_json(ordered_json& j, const MonsterVisualAndAnimations& v) {
    j = engine::WriteFields(v);
}

}  // namespace game

namespace nlohmann {

void adl_serializer<engine::Vec2>::to_json(ordered_json& j, const engine::Vec2& v) {
    // A brace list of numbers becomes a JSON array, so (1, 2) prints as [1, 2].
    j = {v.x, v.y};
}
void adl_serializer<engine::Vec3>::to_json(ordered_json& j, const engine::Vec3& v) {
    j = {v.x, v.y, v.z};
}
void adl_serializer<engine::Quat>::to_json(ordered_json& j, const engine::Quat& q) {
    // Four components become three angles, so the identity rotation reads [0, 0, 0] instead of
    // showing its w of 1.
    const engine::Vec3 e = engine::EulerFromQuat(q);
    j = {e.x, e.y, e.z};
}

}  // namespace nlohmann
