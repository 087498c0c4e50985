#pragma once
// The world: entities, their pools and the cached filters (see ecs/ecs.hpp), and the pool
// members that need it.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "ecs/detail.hpp"
#include "ecs/filter.hpp"
#include "ecs/fwd.hpp"
#include "ecs/pool.hpp"

namespace ecs {

namespace detail {
// ComponentInfo's name; out of line so that this header needs no description types.
std::string_view RegisteredName(const ComponentInfo& info);
}  // namespace detail

class World {
public:
    World() = default;
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Entity NewEntity();
    // Deletes every component of e and e itself. Does nothing for a dead id.
    void DelEntity(Entity e);
    bool IsAlive(Entity e) const {
        return static_cast<uint32_t>(e) < slots_.size() && slots_[e].components >= 0;
    }
    // Number of components e has (0 for a fresh entity), -1 when dead.
    int32_t ComponentCount(Entity e) const { return IsAlive(e) ? slots_[e].components : -1; }
    int32_t GetEntitiesCount() const { return alive_; }
    // Entity ids the world has room for before it grows again (every live id is below it):
    // per-entity tables sized to it take memory only when the world does.
    size_t SlotCapacity() const { return slots_.capacity(); }

    // Calls f(e) for each live entity, by ascending id.
    template <class F>
    void ForEachEntity(F&& f) const {
        for (Entity e = 0, n = static_cast<Entity>(slots_.size()); e < n; ++e) {
            if (slots_[e].components >= 0) f(e);
        }
    }
    std::vector<Entity> GetAliveEntities() const;

    PackedEntity Pack(Entity e) const { return {e, IsAlive(e) ? slots_[e].generation : 0}; }
    // The entity a packed id refers to, or kNone when it has died since.
    Entity Unpack(PackedEntity p) const {
        return IsAlive(p.id) && slots_[p.id].generation == p.generation ? p.id : kNone;
    }

    template <class T>
    Pool<T>& GetPool() {
        const uint32_t index = detail::TypeIndex<detail::ComponentKind, std::remove_cv_t<T>>();
        if (index >= poolsByType_.size() || poolsByType_[index] == nullptr) [[unlikely]] {
            return CreatePool<std::remove_cv_t<T>>(index);
        }
        return static_cast<Pool<std::remove_cv_t<T>>&>(*poolsByType_[index]);
    }

    template <class IncT, class ExcT = Exc<>>
    ecs::Filter& Filter() {
        const uint32_t index = detail::TypeIndex<detail::FilterKind, FilterKey<IncT, ExcT>>();
        if (index >= filters_.size()) filters_.resize(index + 1, nullptr);
        if (filters_[index] == nullptr) [[unlikely]] {
            filters_[index] = new ecs::Filter(Pools(IncT{}), Pools(ExcT{}));
        }
        return *filters_[index];
    }
    // The same filter as Filter<IncT, ExcT>(), made the owner of its include pools so that Each
    // and Packed walk packed arrays. See OWNING FILTERS at the top of this file.
    template <class IncT, class ExcT = Exc<>>
    ecs::Filter& OwningFilter() {
        ecs::Filter& filter = Filter<IncT, ExcT>();
        if (!filter.ownershipAsked_) [[unlikely]]
            filter.TakeOwnership();
        return filter;
    }

    // Every pool this world has created, in creation order.
    const std::vector<PoolBase*>& GetPools() const { return pools_; }

private:
    template <class IncT, class ExcT>
    struct FilterKey {};

    template <class... Ts>
    std::vector<PoolBase*> Pools(Inc<Ts...>) {
        static_assert(sizeof...(Ts) > 0, "a filter needs at least one included component");
        static_assert(sizeof...(Ts) <= ecs::Filter::kMaxTypes, "too many included components");
        return {&GetPool<Ts>()...};
    }
    template <class... Ts>
    std::vector<PoolBase*> Pools(Exc<Ts...>) {
        static_assert(sizeof...(Ts) <= ecs::Filter::kMaxTypes, "too many excluded components");
        return {&GetPool<Ts>()...};
    }

    template <class T>
    Pool<T>& CreatePool(uint32_t index) {
        if (index >= poolsByType_.size()) poolsByType_.resize(index + 1, nullptr);
        auto* pool = new Pool<T>(this);
        pools_.push_back(pool);
        poolsByType_[index] = pool;
        return *pool;
    }

    void ComponentAdded(Entity e) { ++slots_[e].components; }
    void ComponentRemoved(Entity e) {
        if (--slots_[e].components == 0) Free(e);
    }
    void Free(Entity e);
    size_t SlotCount() const { return slots_.size(); }

    struct Slot {
        int32_t components = 0;  // -1 when dead
        uint32_t generation = 0;
    };
    std::vector<Slot> slots_;
    std::vector<Entity> freeIds_;  // FIFO: [freeHead_, size) are waiting for reuse
    size_t freeHead_ = 0;
    int32_t alive_ = 0;
    // The world owns its pools and filters (deleted in ~World); null where a type has none yet.
    std::vector<PoolBase*> poolsByType_;
    std::vector<PoolBase*> pools_;
    std::vector<ecs::Filter*> filters_;

    template <class T>
    friend class Pool;
};

// ---------------------------------------------------------------------------------------------
// Pool implementation.

template <class T>
Pool<T>::Pool(World* world)
    : PoolBase(world, detail::TypeName<T>(), detail::TypeIndex<detail::ComponentKind, T>()) {
    if constexpr (detail::Described<T>) {
        info_ = &EcsDescribe(static_cast<const T*>(nullptr));
        name_ = detail::RegisteredName(*info_);
    }
}

template <class T>
const char* Pool<T>::DeadNote(Entity e) const {
    return world_->IsAlive(e) ? "" : " (the entity is dead: stale id?)";
}

template <class T>
T& Pool<T>::Add(Entity e) {
    ECS_DEBUG_CHECK(world_->IsAlive(e), "Add<%.*s>: entity %d is not alive (stale id?)",
                    static_cast<int>(name_.size()), name_.data(), e);
    if (static_cast<size_t>(e) >= sparse_.size()) [[unlikely]] {
        // As far as the world has room: a pool that meets a higher entity later (an event
        // raised in a crowded frame) grows only when the world itself does.
        const size_t wanted = static_cast<size_t>(e) + 1, slots = world_->SlotCapacity();
        sparse_.resize(wanted > slots ? wanted : slots, -1);
    }
    if (sparse_[e] >= 0) [[unlikely]] {
        ECS_DEBUG_CHECK(false, "Add<%.*s>: entity %d already has this component",
                        static_cast<int>(name_.size()), name_.data(), e);
        return Get(e);
    }
    sparse_[e] = static_cast<int32_t>(dense_.size());
    dense_.push_back(e);
    // Room for a hole in every slot, taken as the pool grows: a pass that deletes never
    // allocates.
    if (holes_.capacity() < dense_.capacity()) [[unlikely]]
        holes_.reserve(dense_.capacity());
    ++count_;
    world_->ComponentAdded(e);
    if constexpr (kTag) {
        if (watched_) [[unlikely]]
            OnAdded(e);
        return tag_;
    } else {
        T& added = data_.emplace_back();
        if (watched_) [[unlikely]] {
            OnAdded(e);  // may have moved the new component into a packed range
            return data_[sparse_[e]];
        }
        return added;
    }
}

template <class T>
void Pool<T>::Del(Entity e) {
    ECS_DEBUG_CHECK(world_->IsAlive(e), "Del<%.*s>: entity %d is not alive (stale id?)",
                    static_cast<int>(name_.size()), name_.data(), e);
    if (!Has(e)) return;
    if (watched_) [[unlikely]]
        OnRemoving(e);  // moves e out of a packed range first, so the swap below stays outside it
    const int32_t index = sparse_[e];
    sparse_[e] = -1;
    --count_;
    if (locks_ > 0) {
        // A pass is walking this pool by index: leave a hole, close it when the pass ends.
        dense_[index] = kNone;
        holes_.push_back(index);
        if constexpr (!kTag) data_[index] = T{};
    } else {
        const int32_t last = static_cast<int32_t>(dense_.size()) - 1;
        if (index != last) {
            const Entity moved = dense_[last];
            dense_[index] = moved;
            sparse_[moved] = index;
            if constexpr (!kTag) data_[index] = std::move(data_[last]);
        }
        dense_.pop_back();
        if constexpr (!kTag) data_.pop_back();
    }
    if (watched_) [[unlikely]]
        OnRemoved(e);
    world_->ComponentRemoved(e);
}

template <class T>
void Pool<T>::CloseHoles() {
    // Largest hole first: everything above the hole being closed is then live, so the last
    // element can always be moved down into it.
    SortHoles();
    for (const int32_t hole : holes_) {
        const int32_t last = static_cast<int32_t>(dense_.size()) - 1;
        if (hole != last) {
            const Entity moved = dense_[last];
            dense_[hole] = moved;
            sparse_[moved] = hole;
            if constexpr (!kTag) data_[hole] = std::move(data_[last]);
        }
        dense_.pop_back();
        if constexpr (!kTag) data_.pop_back();
    }
    holes_.clear();
}

}  // namespace ecs
