#pragma once
// The scene's pool of reusable template instances (scene.h tells what reuse keeps and resets).
// Internal to the scene: nothing outside engine/scene includes it.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_object.h"

namespace engine {

// One instance of a reusable template, in the scene or parked, with what its template gave
// every object of it.
struct PooledInstance {
    struct Part {
        const ComponentRegistry::Entry* entry;
        std::unique_ptr<Component> pristine;  // the fields as the template set them
        bool enabled;
    };
    struct Node {
        SceneObject* object;
        int parent;  // index in `nodes`; -1 for the root
        std::string name, tag;
        int layer;
        bool active;
        Vec3 position;
        Quat rotation;
        Vec3 scale;
        std::vector<Part> parts;  // one per component, in attach order
    };
    unsigned long long source;  // Template::serial()
    std::vector<Node> nodes;    // pre-order, the root first
    // While parked: the objects, out of the scene's table, in the order of `nodes`.
    std::vector<std::unique_ptr<SceneObject>> held;
};

struct TemplatePool {
    // Instances parked per template beyond this are freed: a burst does not hold its peak forever.
    static constexpr size_t kMaxParked = 4096;

    std::vector<std::unique_ptr<PooledInstance>> instances;  // in the scene or parked
    std::unordered_map<unsigned long long, std::vector<PooledInstance*>> parked;
    // Per template: whether every component of it is reusable.
    std::unordered_map<unsigned long long, bool> reusable;

    void clear() {
        parked.clear();
        instances.clear();
    }
};

}  // namespace engine
