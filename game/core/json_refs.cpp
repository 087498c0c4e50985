#include "game/core/json_refs.h"

#include "engine/animation/animator.h"
#include "engine/scene/camera.h"
#include "game/core/components.h"
#include "game/core/save_files.h"
#include "game/core/scripts.h"
#include "engine/animation/curve.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/widgets.h"
#include "game/combat/ecs_info_mb.h"
#include "game/combat/healthbar_mb.h"
#include "game/hub/resources_mb.h"

namespace engine {

using nlohmann::ordered_json;

void to_json(ordered_json& j, const SceneObject* o) {
    if (o)
        j = o->name();
    else
        j = nullptr;
}
void to_json(ordered_json& j, const Transform* t) {
    if (t)
        j = t->object().name();
    else
        j = nullptr;
}
void to_json(ordered_json& j, const Component* c) {
    if (c)
        j = c->object().name();
    else
        j = nullptr;
}
void to_json(ordered_json& j, const Asset* a) {
    if (a)
        j = a->id();
    else
        j = nullptr;
}

void to_json(ordered_json& j, const Animator* p) {
    to_json(j, static_cast<const Component*>(p));
}
void to_json(ordered_json& j, const NavMeshAgent* p) {
    to_json(j, static_cast<const Component*>(p));
}
// A curve is shown by its length in seconds (the time of its last key).
void to_json(ordered_json& j, const AnimationCurve* p) {
    if (p)
        j = {{"lastKeyTime", p->lastKeyTime()}};
    else
        j = nullptr;
}
void to_json(ordered_json& j, const Camera* p) {
    to_json(j, static_cast<const Component*>(p));
}
void to_json(ordered_json& j, const Rigidbody* p) {
    to_json(j, static_cast<const Component*>(p));
}
void to_json(ordered_json& j, const GraphicRaycaster* p) {
    to_json(j, static_cast<const Component*>(p));
}
void to_json(ordered_json& j, const EventSystem* p) {
    to_json(j, static_cast<const Component*>(p));
}
void to_json(ordered_json& j, const RectTransform* p) {
    to_json(j, static_cast<const Component*>(p));
}
void to_json(ordered_json& j, const Text* p) {
    to_json(j, static_cast<const Component*>(p));
}

}  // namespace engine

namespace glm {

void to_json(nlohmann::ordered_json& j, const vec3& v) {
    j = {v.x, v.y, v.z};
}
void to_json(nlohmann::ordered_json& j, const vec2& v) {
    j = {v.x, v.y};
}
void to_json(nlohmann::ordered_json& j, const quat& q) {
    const engine::Vec3 e = engine::EulerFromQuat(q);
    j = {e.x, e.y, e.z};
}

}  // namespace glm

namespace game {

void to_json(nlohmann::ordered_json& j, const MonsterVisualAndAnimations& v) {
    j = engine::WriteFields(v);
}
void to_json(nlohmann::ordered_json& j, const BaseTagMB* b) {
    engine::to_json(j, static_cast<const engine::Component*>(b));
}
void to_json(nlohmann::ordered_json& j, const CardInfo* c) {
    engine::to_json(j, static_cast<const engine::Component*>(c));
}
void to_json(nlohmann::ordered_json& j, const EcsInfoMB* c) {
    engine::to_json(j, static_cast<const engine::Component*>(c));
}
void to_json(nlohmann::ordered_json& j, const HealthbarMB* c) {
    engine::to_json(j, static_cast<const engine::Component*>(c));
}
void to_json(nlohmann::ordered_json& j, const ResourcesMB* c) {
    engine::to_json(j, static_cast<const engine::Component*>(c));
}
void to_json(nlohmann::ordered_json& j, const TinkiThunderboltEffect& e) {
    j = nlohmann::ordered_json::object();
    j["isMoved"] = e.isMoved;
    engine::to_json(j["Object"], e.Object);
    glm::to_json(j["Destination"], e.Destination);
}

}  // namespace game
