#pragma once
// The scene's pool of reusable template instances (scene.h tells what reuse keeps and resets).
// Internal to the scene: nothing outside engine/scene includes it.
//
// What an instance must go back to is the same for every instance of a template (names, poses,
// flags, the fields as content set them), so it is kept once per template, where handing out
// one instance after another reads it from the cache; an instance's own record is only its
// objects, side by side in one list.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_object.h"

namespace engine {

struct PooledInstance;

// A reusable template's instances as the template makes them, and those parked.
struct PoolShape {
    struct Part {
        const ComponentRegistry::Entry* entry;
        // The fields as the template set them. For a component with fields that point into its
        // own tree (a child it moves), each instance keeps its own copy instead (`own`).
        std::unique_ptr<Component> pristine;
        bool enabled;
        bool own;
    };
    struct Node {
        int parent;  // index in `nodes`; -1 for the root
        int layer;
        bool active;
        Vec3 position;
        Quat rotation;
        Vec3 scale;
        std::uint32_t firstPart, partCount;  // its components in `parts`, in attach order
        std::string name, tag;
    };
    std::vector<Node> nodes;  // pre-order, the root first
    std::vector<Part> parts;
    bool reusable = true;  // every component of it can be reused
    // Of one instance: its scripts, and those of them the Update and FixedUpdate passes list.
    std::uint32_t scripts = 0, updates = 0, fixedUpdates = 0;
    // Parked instances; the last is the one parked most recently, handed out first.
    std::vector<PooledInstance*> parked;
};

// One instance of a reusable template, in the scene or parked. The record and its two arrays,
// the object slots and the component pointers, lie in one block (Make), so that a hand-out, a
// destroy and a give-back find them together. The objects and components they point at lie
// elsewhere, each among others of its own kind (block_pool.h).
struct PooledInstance {
    struct Slot {
        SceneObject* object;  // owned by the scene's table, or by this record while parked
        unsigned long long id;  // the object's, kept here so that parking need not read it
    };
    struct Free {
        void operator()(PooledInstance* p) const;
    };
    using Owner = std::unique_ptr<PooledInstance, Free>;
    // A record with room for `objects` slots and `components` components, all null.
    static Owner Make(size_t objects, size_t components);

    PooledInstance(const PooledInstance&) = delete;
    PooledInstance& operator=(const PooledInstance&) = delete;
    ~PooledInstance() {
        if (parked)
            for (const Slot& s : slots) delete s.object;
    }
    PoolShape* shape = nullptr;
    std::span<Slot> slots;  // in the order of the shape's nodes, 16 bytes each
    // Every component, in the order of the shape's parts (components are never taken off an
    // object, and one added makes the tree no longer the template's): a hand-out reaches them
    // without reading each object's component list.
    std::span<Component*> components;
    // The root's structure version when its tree was last known to be the template's (built
    // or handed out); 0: not known. Every change to the tree's objects or components gives the
    // root a new one, so an equal one says the tree is still the template's without walking it.
    unsigned long long intactStructure = 0;
    bool parked = false;  // its objects are out of the scene's table, and this record's
    // The template's fields of the parts that keep their own (PoolShape::Part::own), pointing
    // into this instance's tree; in the order of those parts.
    std::vector<std::unique_ptr<Component>> own;
    bool intact(const SceneObject& root) const {
        return intactStructure != 0 && root.structureVersion() == intactStructure;
    }

private:
    PooledInstance() = default;
};

// True when the tree under `root` is still the one the instance was built as: the same objects
// in the same places, no component added.
bool SameTree(const PooledInstance& p, SceneObject& root);

struct TemplatePool {
    // Instances parked per template beyond this are freed: a burst does not hold its peak forever.
    static constexpr size_t kMaxParked = 4096;

    std::vector<PooledInstance::Owner> instances;  // in the scene or parked
    std::unordered_map<unsigned long long, std::unique_ptr<PoolShape>> shapes;  // by serial

    void clear() {
        shapes.clear();
        instances.clear();
    }
};

}  // namespace engine
