#pragma once
// The abilities' own components: the Slev debuff and the Tinki thunderbolt with its effects.
// References to scene objects, transforms and components are ObjectRefs (they read null once
// the object is freed); a fresh component from Pool::Add has every field zero, false or null
// unless a default is given below.
#include <vector>

#include "ecs/component.hpp"
#include "engine/core/vec.h"
#include "engine/scene/object_ref.h"
#include "game/abilities/recycling_allocator.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace game {

struct SlevAuraDebuff {
    bool isWork = false;
    float CroppedHealthValueBeforeDebuff = 0;  // health taken away by the debuff
    float TimerToClearCurrentValue = 0;
    float TimerToClearMaxValue = 0;
};
ECS_COMPONENT(SlevAuraDebuff, isWork, CroppedHealthValueBeforeDebuff, TimerToClearCurrentValue,
              TimerToClearMaxValue)

// One moving thunderbolt effect, owned by its thunderbolt's list.
struct TinkiThunderboltEffect {
    bool isMoved = false;
    engine::ObjectRef<engine::SceneObject> Object;  // the effect instance
    engine::Vec3 Destination{0, 0, 0};
};

// A bolt's effects, in the order made. A list's memory comes back to the next bolt's list.
using TinkiThunderboltEffects =
    std::vector<TinkiThunderboltEffect, RecyclingAllocator<TinkiThunderboltEffect>>;

// A thunderbolt lives while it has effects to move or show: MoveTinkiThunderboltEffectSystem
// drops each effect whose instance has ended and deletes the entity with its last one.
struct ThunderboltComponent {
    bool isCausedDamage = false;
    TinkiThunderboltEffects ThunderboltEffects;
};
ECS_COMPONENT(ThunderboltComponent, isCausedDamage, ThunderboltEffects)

}  // namespace game
