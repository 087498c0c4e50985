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
#include "game/battlefield/buy_card_mb.h"
#include "game/combat/ecs_info_mb.h"
#include "game/combat/healthbar_mb.h"
#include "game/combat/progress_mb.h"
#include "game/core/components.h"
#include "game/core/resources_mb.h"
#include "game/core/scripts.h"
#include "game/hub/biom_panel_mb.h"
#include "game/hub/menu_mb.h"
#include "game/hub/panels.h"
#include "game/hub/reward_mb.h"

namespace game {

using nlohmann::ordered_json;

template <class T>
void PointerToJson(ordered_json& j, const T* p) {
    if (!p) {
        j = nullptr;
    } else if constexpr (std::is_same_v<T, engine::SceneObject>) {
        j = p->name();
    } else if constexpr (std::is_same_v<T, engine::Transform> ||
                         std::is_base_of_v<engine::Component, T>) {
        j = p->object().name();
    } else if constexpr (std::is_base_of_v<engine::Asset, T>) {
        j = p->id();
    } else if constexpr (std::is_same_v<T, engine::AnimationCurve>) {
        j = {{"lastKeyTime", p->lastKeyTime()}};  // a curve is shown by its length in seconds
    } else {
        static_assert(sizeof(T) == 0, "dumps know objects, transforms, components and assets");
    }
}

// Every pointee type that components refer to.
template void PointerToJson(ordered_json&, const engine::SceneObject*);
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
template void PointerToJson(ordered_json&, const BiomPanelMB*);
template void PointerToJson(ordered_json&, const BuyCardMB*);
template void PointerToJson(ordered_json&, const CardInfo*);
template void PointerToJson(ordered_json&, const CollectionMB*);
template void PointerToJson(ordered_json&, const DevelopPanelMB*);
template void PointerToJson(ordered_json&, const EcsInfoMB*);
template void PointerToJson(ordered_json&, const HealthbarMB*);
template void PointerToJson(ordered_json&, const LosePanelMB*);
template void PointerToJson(ordered_json&, const MenuMB*);
template void PointerToJson(ordered_json&, const ProgressMB*);
template void PointerToJson(ordered_json&, const ResourcesMB*);
template void PointerToJson(ordered_json&, const RewardMB*);
template void PointerToJson(ordered_json&, const RewardPanelMB*);
template void PointerToJson(ordered_json&, const StartDeckForDevelop*);

void to_json(ordered_json& j, const MonsterVisualAndAnimations& v) {
    j = engine::WriteFields(v);
}

}  // namespace game

namespace nlohmann {

void adl_serializer<engine::Vec2>::to_json(ordered_json& j, const engine::Vec2& v) {
    j = {v.x, v.y};
}
void adl_serializer<engine::Vec3>::to_json(ordered_json& j, const engine::Vec3& v) {
    j = {v.x, v.y, v.z};
}
void adl_serializer<engine::Quat>::to_json(ordered_json& j, const engine::Quat& q) {
    const engine::Vec3 e = engine::EulerFromQuat(q);
    j = {e.x, e.y, e.z};
}

}  // namespace nlohmann
