/*
 * Keeps the listed meshes in scene order and gives each the animator that poses it plus a model
 * number shared by all meshes of that animator. Adding and removing only touch slots and the
 * waiting list; the sorting is left to refresh, which drops stale places, resolves and places what
 * waits, then rebuilds the items. Entries hold counted model numbers, so whatever clears or
 * replaces an entry's animator has to release its number first.
 */
#include "engine/render/draw_list.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {

// Marks a bucket whose key was removed. It is not null, so a probe goes on past it, and it is only
// compared, never dereferenced.
const Animator* const kGone = reinterpret_cast<const Animator*>(alignof(Animator));

const SceneObject* RootOf(const MeshRenderer& m) {
    const Transform* t = &m.transform();
    while (const Transform* p = t->parent()) t = p;
    return &t->object();
}

bool Plays(const Animator& a) {
    return a.controller() && a.isActiveAndEnabled();
}

// The nearest playing animator on the mesh's object or above it, or null.
const Animator* PlayingAnimatorOf(const MeshRenderer& m) {
    for (const Transform* t = &m.transform(); t; t = t->parent()) {
        const Animator* a = t->object().getComponent<Animator>();
        if (a && Plays(*a)) return a;
    }
    return nullptr;
}

}  // namespace

// A mesh that outlives the list must not keep its slot number, since add ignores a mesh whose
// number is 0 or more.
DrawList::~DrawList() {
    for (Entry& e : slots_)
        if (e.mesh) e.mesh->drawSlot_ = -1;
}

void DrawList::add(MeshRenderer& mesh) {
    if (mesh.drawSlot_ >= 0) return;
    std::uint32_t id;
    if (!freeSlots_.empty()) {
        id = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        id = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    // A reused slot's id may still stand in order_ from its former mesh. The fresh entry has
    // placed false, so refresh skips that old place and takes the mesh from pending_.
    slots_[id] = Entry{};
    slots_[id].mesh = &mesh;
    mesh.drawSlot_ = static_cast<int>(id);
    pending_.push_back(id);
    ++live_;
}

void DrawList::remove(MeshRenderer& mesh) {
    const int slot = mesh.drawSlot_;
    // The slot must point back to this very mesh; a number given out by another list fails here.
    if (slot < 0 || static_cast<size_t>(slot) >= slots_.size() || slots_[slot].mesh != &mesh)
        return;
    Entry& e = slots_[static_cast<size_t>(slot)];
    release(e.nearestModel);
    release(e.fallbackModel);
    e = Entry{};  // its places in order_ and pending_ are passed over from now on
    freeSlots_.push_back(static_cast<std::uint32_t>(slot));
    mesh.drawSlot_ = -1;
    --live_;
}

void DrawList::resolve(Entry& e) {
    e.root = RootOf(*e.mesh);
    e.rootShape = e.root->shapeVersion();
    const Animator* nearest = nullptr;
    bool more = false;
    // Stops at the second animator found. With one on the hand and one on the root, a hand mesh
    // gets the hand's as nearest and more set to true.
    for (const Transform* t = &e.mesh->transform(); t && !more; t = t->parent())
        if (const Animator* a = t->object().getComponent<Animator>()) {
            if (nearest)
                more = true;
            else
                nearest = a;
        }
    // The old animator is only compared here: it may be gone.
    if (nearest != e.nearest || e.nearestModel < 0) {
        release(e.nearestModel);
        e.nearest = nearest;
        if (nearest) e.nearestModel = acquire(nearest);
    }
    e.moreAbove = more;
    // The fallback is dropped whenever the tree changed; refresh looks for it again if the nearest
    // animator does not play.
    release(e.fallbackModel);
    e.fallback = nullptr;
}

void DrawList::refresh() {
    // The placed meshes whose tree is as it was keep their order among themselves; a change of
    // the roots' order (which stamps nothing) shows as roots out of order, and sorts them all.
    kept_.clear();
    bool resort = false;
    const SceneObject* lastRoot = nullptr;
    for (const std::uint32_t id : order_) {
        Entry& e = slots_[id];
        if (!e.mesh || !e.placed) continue;  // gone, or gone and its slot taken by a newcomer
        const SceneObject* root = RootOf(*e.mesh);
        if (root != e.root || root->shapeVersion() != e.rootShape) {
            e.placed = false;
            pending_.push_back(id);
            continue;
        }
        // Compared only where the root changes from one mesh to the next: root orders 0, 0, 2, 1
        // set resort at the last.
        if (root != lastRoot) {
            if (lastRoot && root->rootOrder() <= lastRoot->rootOrder()) resort = true;
            lastRoot = root;
        }
        kept_.push_back(id);
    }
    size_t waiting = 0;
    for (const std::uint32_t id : pending_) {
        Entry& e = slots_[id];
        if (!e.mesh || e.placed) continue;  // gone again, or listed twice
        resolve(e);
        e.placed = true;
        // Compacts the list in place; waiting never runs ahead of the read position.
        pending_[waiting++] = id;
    }
    pending_.resize(waiting);

    auto less = [this](std::uint32_t a, std::uint32_t b) {
        return before(*slots_[a].mesh, *slots_[b].mesh);
    };
    // Merging needs kept_ already sorted, so a resort rules it out. Otherwise the share of
    // newcomers decides: beside 100 kept meshes, 25 are merged and 26 sort everything.
    if (resort || pending_.size() * 4 > kept_.size()) {
        kept_.insert(kept_.end(), pending_.begin(), pending_.end());
        std::sort(kept_.begin(), kept_.end(), less);
        order_.swap(kept_);
    } else if (!pending_.empty()) {
        // A few newcomers: each finds its place among the others by halving.
        std::sort(pending_.begin(), pending_.end(), less);
        merged_.clear();
        auto from = kept_.begin();
        for (const std::uint32_t id : pending_) {
            // The newcomers are sorted too, so each search starts where the last ended: 3 and 5
            // into 1, 4, 6 copies 1, adds 3, copies 4, adds 5, and the tail 6 follows.
            const auto at = std::upper_bound(from, kept_.end(), id, less);
            merged_.insert(merged_.end(), from, at);
            merged_.push_back(id);
            from = at;
        }
        merged_.insert(merged_.end(), from, kept_.end());
        order_.swap(merged_);
    } else if (kept_.size() != order_.size()) {
        // Nothing joined but some left: kept_ is the old order without them.
        order_.swap(kept_);
    }
    pending_.clear();

    items_.clear();
    for (const std::uint32_t id : order_) {
        // Whether an animator plays is read anew at each refresh, even for a mesh whose tree
        // stayed the same.
        Entry& e = slots_[id];
        // Safe to read: the mesh's tree has not changed since the animator was found.
        if (e.nearest && Plays(*e.nearest)) {
            items_.push_back({e.mesh, e.nearest, e.nearestModel});
            continue;
        }
        const Animator* a = e.moreAbove ? PlayingAnimatorOf(*e.mesh) : nullptr;
        if (a != e.fallback) {
            release(e.fallbackModel);
            e.fallback = a;
            if (a) e.fallbackModel = acquire(a);
        }
        items_.push_back({e.mesh, a, a ? e.fallbackModel : -1});
    }
}

void DrawList::Chain(const Component& c, std::vector<const SceneObject*>& out) {
    out.clear();
    for (const Transform* t = &c.transform(); t; t = t->parent()) out.push_back(&t->object());
    std::reverse(out.begin(), out.end());
}

bool DrawList::before(const Component& a, const Component& b) {
    Chain(a, chainA_);
    Chain(b, chainB_);
    const auto& ca = chainA_;
    const auto& cb = chainB_;
    if (ca.front() != cb.front()) return ca.front()->rootOrder() < cb.front()->rootOrder();
    // The roots are equal here, so i ends at 1 or more and ca[i - 1] is the last object both
    // chains share. For root/arm/hand against root/leg, i is 1 and the root's child order decides.
    size_t i = 1;
    while (i < ca.size() && i < cb.size() && ca[i] == cb[i]) ++i;
    if (i == ca.size() && i == cb.size()) {
        // One object: in the order its components were attached.
        for (const auto& c : ca.back()->components()) {
            if (c.get() == &a) return true;
            if (c.get() == &b) return false;
        }
        return false;
    }
    if (i == ca.size()) return true;  // a's object is above b's
    if (i == cb.size()) return false;
    for (const Transform* child : ca[i - 1]->transform().children()) {
        if (&child->object() == ca[i]) return true;
        if (&child->object() == cb[i]) return false;
    }
    return false;
}

size_t DrawList::bucketFor(const Animator* key) const {
    // Masking stands in for a modulo only because the table's length is a power of two.
    const size_t mask = buckets_.size() - 1;
    return static_cast<size_t>(
               (reinterpret_cast<std::uintptr_t>(key) >> 4) * 0x9E3779B97F4A7C15ull >> 17) &
           mask;
}

// Refills from models_, not from the old buckets, so the holes vanish while model numbers held by
// entries stay valid. With 20 models in use, acquire asks for 84 and gets 128.
void DrawList::rehash(size_t size) {
    size_t n = 64;
    while (n < size) n *= 2;
    buckets_.assign(n, Bucket{});
    bucketsUsed_ = 0;
    for (size_t m = 0; m < models_.size(); ++m) {
        if (!models_[m].users) continue;
        size_t i = bucketFor(models_[m].animator);
        while (buckets_[i].key) i = (i + 1) & (n - 1);
        buckets_[i] = {models_[m].animator, static_cast<int>(m)};
        ++bucketsUsed_;
    }
}

int DrawList::acquire(const Animator* animator) {
    // Holes count as used, so at least half the buckets stay null and every probe ends. A table of
    // 64 is rebuilt when 32 are used.
    if ((bucketsUsed_ + 1) * 2 > buckets_.size())
        rehash(4 * (models_.size() - freeModels_.size() + 1));
    const size_t mask = buckets_.size() - 1;
    size_t i = bucketFor(animator), hole = buckets_.size();
    for (; buckets_[i].key; i = (i + 1) & mask) {
        if (buckets_[i].key == animator) {
            ++models_[static_cast<size_t>(buckets_[i].model)].users;
            return buckets_[i].model;
        }
        // The first hole is only remembered: the key may still lie further on, and filling the
        // hole at once would list it twice.
        if (buckets_[i].key == kGone && hole == buckets_.size()) hole = i;
    }
    int model;
    if (!freeModels_.empty()) {
        model = freeModels_.back();
        freeModels_.pop_back();
    } else {
        model = static_cast<int>(models_.size());
        models_.emplace_back();
    }
    models_[static_cast<size_t>(model)] = {animator, 1};
    // A refilled hole is already counted in bucketsUsed_; only a null bucket adds to it.
    if (hole == buckets_.size()) {
        hole = i;
        ++bucketsUsed_;
    }
    buckets_[hole] = {animator, model};
    return model;
}

void DrawList::release(int& model) {
    if (model < 0) return;
    Model& m = models_[static_cast<size_t>(model)];
    if (--m.users == 0) {
        const size_t mask = buckets_.size() - 1;
        for (size_t i = bucketFor(m.animator); buckets_[i].key; i = (i + 1) & mask)
            if (buckets_[i].key == m.animator) {
                buckets_[i] = {kGone, -1};  // stays used: later keys may have probed past it
                break;
            }
        m.animator = nullptr;
        freeModels_.push_back(model);
    }
    // Clears the caller's number, so releasing it again does nothing.
    model = -1;
}

}  // namespace engine
