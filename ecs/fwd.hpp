#pragma once
// Names of the entity-component-system, for headers that only pass entities, worlds or systems
// around. Costs next to nothing to include; see ecs/ecs.hpp for what they do.
#include <cstdint>

namespace ecs {

using Entity = int32_t;
inline constexpr Entity kNone = -1;

// An entity id plus the generation it had when packed; see World::Pack.
struct PackedEntity {
    Entity id = kNone;
    uint32_t generation = 0;
    bool operator==(const PackedEntity&) const = default;
};

template <class... Ts>
struct Inc {};
template <class... Ts>
struct Exc {};

class World;
class PoolBase;
template <class T>
class Pool;
class Filter;
class System;
class Systems;

// What ECS_DESCRIBE builds for dumps (ecs/describe.hpp).
struct FieldInfo;
struct ComponentInfo;

}  // namespace ecs
