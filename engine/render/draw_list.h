#pragma once
// The meshes a renderer draws: each joins while it is active and enabled (MeshRenderer's
// OnEnable and OnDisable), and the list keeps them in the order a walk of the scene from its
// roots, parents before children, meets them. That order is part of the picture: translucent
// shapes blend over what was drawn before them, and of two faces at the same depth the first
// drawn stays.
//
// A frame's refresh looks up each listed mesh's parents to its root and compares the root's
// shape stamp (SceneObject::shapeVersion) with the one it last saw; only the meshes whose tree
// changed are placed again and have their animator looked for again. Nothing walks the scene.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Animator;
class Component;
class MeshRenderer;
class SceneObject;

class DrawList {
public:
    DrawList() = default;
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;
    ~DrawList();

    // A mesh listed twice, or taken out while not listed, changes nothing.
    void add(MeshRenderer& mesh);
    void remove(MeshRenderer& mesh);
    size_t size() const { return live_; }

    // Brings the order and each mesh's animator up to date with the scene; once a frame, before
    // drawing.
    void refresh();

    struct Item {
        MeshRenderer* mesh;
        // The nearest playing animator (a controller, active and enabled) on the mesh's object
        // or above it, or null.
        const Animator* animator;
        // The animator's place in a table of posed models: meshes of one animator share it.
        // Below modelSlots(); -1 without an animator.
        int model;
    };
    // The meshes in scene order, as of the last refresh.
    const std::vector<Item>& items() const { return items_; }
    // Room a table indexed by Item::model needs.
    size_t modelSlots() const { return models_.size(); }

    // Whether a walk of the scene from its roots, parents before children and an object's
    // components in the order they were attached, meets a before b. Both in the same scene.
    bool before(const Component& a, const Component& b);

private:
    struct Entry {
        MeshRenderer* mesh = nullptr;  // null: a free slot
        // The mesh's root and the root's shape stamp when its place and animator were found.
        // The root is only compared, never read: it may have been freed since.
        const SceneObject* root = nullptr;
        unsigned long long rootShape = 0;
        // The first animator on the mesh's object or above it, whether it plays or not; and
        // whether there is another one further up (then a frame in which the first does not
        // play looks up the parents for one that does).
        const Animator* nearest = nullptr;
        bool moreAbove = false;
        bool placed = false;  // in order_ at the place found for its tree as last seen
        int nearestModel = -1;
        const Animator* fallback = nullptr;  // the one further up that played last
        int fallbackModel = -1;
    };
    void resolve(Entry& e);
    void release(int& model);
    int acquire(const Animator* animator);
    // The objects from the root down to c's.
    static void Chain(const Component& c, std::vector<const SceneObject*>& out);

    std::vector<Entry> slots_;
    std::vector<std::uint32_t> freeSlots_;
    size_t live_ = 0;
    std::vector<std::uint32_t> order_;    // placed slots, in scene order
    std::vector<std::uint32_t> pending_;  // joined, or their tree changed: to be placed
    std::vector<std::uint32_t> kept_;     // refresh's scratch lists
    std::vector<std::uint32_t> merged_;
    std::vector<const SceneObject*> chainA_, chainB_;
    std::vector<Item> items_;

    // One model per animator that listed meshes use, with their count; found by the animator's
    // address in an open-addressing table (a power of two long; null: empty, kGone: a hole).
    struct Model {
        const Animator* animator = nullptr;
        std::uint32_t users = 0;
    };
    std::vector<Model> models_;
    std::vector<int> freeModels_;
    struct Bucket {
        const Animator* key = nullptr;
        int model = -1;
    };
    std::vector<Bucket> buckets_;
    size_t bucketsUsed_ = 0;  // keys and holes
    size_t bucketFor(const Animator* key) const;
    void rehash(size_t size);
};

}  // namespace engine
