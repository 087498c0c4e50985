/*
 * Builds ordered JSON from a world by walking its pools and running the field writers of each
 * registered component. The Put functions and AppendTo do the JSON work for the templates in
 * ecs/describe.hpp. DumpWorld and Describe both go through DumpEntity, so the three agree on an
 * entity's layout.
 */
#include "ecs/dump.hpp"

#include <algorithm>
#include <vector>

#include "ecs/describe.hpp"
#include "ecs/ecs.hpp"

namespace ecs {

namespace detail {

void PutNull(nlohmann::ordered_json& j) {
    j = nullptr;
}
void PutBool(nlohmann::ordered_json& j, bool value) {
    j = value;
}
void PutInteger(nlohmann::ordered_json& j, long long value) {
    j = value;
}
void PutUnsigned(nlohmann::ordered_json& j, unsigned long long value) {
    j = value;
}
void PutNumber(nlohmann::ordered_json& j, double value) {
    j = value;
}
void PutString(nlohmann::ordered_json& j, std::string_view value) {
    j = value;
}
void PutEmptyArray(nlohmann::ordered_json& j) {
    j = nlohmann::ordered_json::array();
}
nlohmann::ordered_json& AppendTo(nlohmann::ordered_json& array) {
    // The reference returned below is good until the next append to the same array, which may move
    // the elements.
    array.push_back(nullptr);
    return array.back();
}

}  // namespace detail

nlohmann::ordered_json DumpEntity(const World& world, Entity e) {
    nlohmann::ordered_json out;
    out["id"] = e;
    nlohmann::ordered_json& components = out["components"] = nlohmann::ordered_json::object();
    // A dead entity still gives its id, with an empty components object.
    if (!world.IsAlive(e)) return out;
    std::vector<const PoolBase*> pools;
    for (const PoolBase* pool : world.GetPools()) {
        if (pool->Registered() && pool->Has(e)) pools.push_back(pool);
    }
    // Ordered JSON keeps insertion order, so sorting makes the output independent of the order of
    // the pools.
    std::sort(pools.begin(), pools.end(),
              [](const PoolBase* a, const PoolBase* b) { return a->Name() < b->Name(); });
    for (const PoolBase* pool : pools) {
        nlohmann::ordered_json& fields = components[std::string(pool->Name())];
        // Without this a tag, which has no fields to write, would come out as null instead of {}.
        fields = nlohmann::ordered_json::object();
        const ComponentInfo& info = *pool->Info();
        const void* component = pool->Address(e);
        for (size_t i = 0; i < info.count; ++i) {
            info.fields[i].write(component, fields[info.fields[i].name]);
        }
    }
    return out;
}

nlohmann::ordered_json DumpWorld(const World& world) {
    nlohmann::ordered_json out;
    nlohmann::ordered_json& entities = out["entities"] = nlohmann::ordered_json::array();
    world.ForEachEntity([&](Entity e) { entities.push_back(DumpEntity(world, e)); });
    return out;
}

std::string Describe(const World& world, Entity e) {
    return DumpEntity(world, e).dump();
}

}  // namespace ecs
