#pragma once
// The body of json_refs.h's PointerToJson, for the .cpp files that instantiate it for the types
// they own: game/core/json_refs.cpp for the engine's types and core's scripts, and each
// subsystem's json_refs.cpp for its scripts. A type nobody instantiates fails at link time.
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/content/asset.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/core/json_refs.h"

namespace engine {
class AnimationCurve;
}

namespace game {

template <class T>
void PointerToJson(nlohmann::ordered_json& j, const T* p) {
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

}  // namespace game
