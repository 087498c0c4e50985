// Mergefront entity-component-system.
//
// Everything game logic touches each frame lives here: worlds, component pools, filters, systems
// and the introspection used for world dumps. Include "ecs/ecs.hpp" and link the `ecs` target.
//
// ENTITIES
//   An entity is a plain int32 id (`ecs::Entity`); `ecs::kNone` (-1) means "no entity".
//   `World::NewEntity()` issues an id, `World::DelEntity(e)` deletes all its components and the
//   entity. Deleting the last component of an entity deletes the entity too, so an event's consumer
//   frees the event entity just by deleting the event component. A fresh entity with no component
//   yet stays alive until it gets and loses one, or until DelEntity.
//
//   Id reuse: freed ids go to the back of a FIFO queue and NewEntity takes the oldest freed id
//   first (a new id is only minted when the queue is empty). Delaying reuse this way gives a stale
//   id the longest possible time to be caught as dead. Ids stay small and dense.
//
//   Stale ids: every id slot carries a generation that is bumped when the entity dies. Debug
//   builds (no NDEBUG) abort when Pool::Add/Get/Del touches a dead entity. An id that has already
//   been reissued cannot be told apart from the new entity, so code that keeps an entity across
//   frames should hold an `ecs::PackedEntity` (World::Pack / World::Unpack), which remembers the
//   generation and resolves to kNone once the entity is gone.
//
// POOLS
//   One `Pool<T>` per component type per world (`world.GetPool<T>()`). `Add(e)` returns a
//   value-initialised `T{}` (default member initialisers apply, everything else is zero, false or
//   empty). Adding a component the entity already has aborts in debug builds with the component
//   name and the entity; release builds return the existing component untouched. `Get(e)` on a
//   missing component aborts in debug builds. `Del(e)` on a missing component does nothing.
//   Empty structs (tags) store no per-entity data.
//   References returned by Add/Get stay valid until the next Add or Del on the same pool.
//
// FILTERS
//   `world.Filter<ecs::Inc<A, B>, ecs::Exc<C>>()` returns the world's filter for that include and
//   exclude set (created once, then cached). `for (ecs::Entity e : filter)` walks the smallest
//   included pool and checks the other sets at each step, so a filter over a rare component costs
//   in proportion to that component's count, not to the number of entities.
//
//   Changing the world while iterating is allowed, with these rules:
//   - each entity is visited at most once per pass;
//   - membership is checked when an entity is reached, so an entity that stops matching before it
//     is reached (a component deleted, an excluded component added, the entity deleted) is skipped
//     and a system never reads a component that was deleted under it;
//   - entities created during the pass are never visited in that pass, and neither is an entity
//     whose driving component (the smallest include pool's) was added during the pass. An older
//     entity that lacked some other include component and gains it mid-pass may or may not be
//     visited, depending on which pool drives the pass: don't rely on either outcome;
//   - the body may delete the current entity or its components, and may Add/Del on any entity.
//   While a pass runs, deletions from the driving pool leave holes that are closed when the last
//   pass over that pool ends (when its loop exits), so iteration indices never shift under a loop.
//   `GetEntitiesCount()`, `empty()` and `First()` walk the filter the same way.
//
// OWNING FILTERS (packed walks)
//   For hot systems over many entities, `world.OwningFilter<ecs::Inc<A, B>, ecs::Exc<C>>()` returns
//   the same filter as `world.Filter<...>()` and makes it own its include pools: the entities that
//   match are kept packed at the front of every included pool, in the same order in each. Adds and
//   deletes on the included pools and on the excluded ones swap entities in and out of that packed
//   range (adding C moves an entity out, deleting C moves it back in). Then
//     moving.Each<Position, const Velocity>([](Position& p, const Velocity& v) { p.x += v.x; });
//   walks plain contiguous arrays, a loop the compiler vectorises. The callback may also take the
//   entity first: `[](ecs::Entity e, Position& p, const Velocity& v)`. For hand-written loops,
//     auto [ps, vs, n] = moving.Packed<Position, Velocity>();   // Position*, Velocity*, int32_t
//   gives the arrays themselves (`PackedEntities()` gives the entity ids in the same order). Tags
//   can be named in Each (every element is the one tag value) but not in Packed.
//   - A pool has at most one owner. Asking a second filter to own a pool that another owning filter
//     already owns aborts in debug builds, naming the pool and both filters; release builds leave
//     the second filter non-owning, where Each falls back to the per-entity walk and Packed aborts.
//     `IsOwning()` tells which one you got.
//   - During Each, Add and Del on the filter's included or excluded pools are forbidden (also
//     through DelEntity): debug builds abort naming the pool and the entity, release builds leave
//     the walk undefined. Writing component values, creating entities and Add/Del on any other
//     pool are fine. The arrays from Packed are valid until the next Add/Del on those pools. To
//     delete while walking, collect the entities and delete after the walk, or use the per-entity
//     loop, whose rules above hold unchanged for owned pools.
//   - Owning changes the storage order of the owned pools, and an Add or Del on any pool the filter
//     names may move elements of every owned pool, so references into an owned pool stay valid only
//     until the next Add or Del on any of the filter's pools (not just the same pool).
//   - While a per-entity pass walks an owned pool, the packed range is not reordered under it
//     (iteration indices must not shift); it is rebuilt when that pass ends, in one sweep over the
//     smallest owned pool. A packed walk asked for in between falls back to the per-entity walk
//     (Each) or aborts (Packed).
//
// SYSTEMS
//   Derive from `ecs::System`, override any of Init/Run/Destroy, declare what the system needs as
//   self-registering fields, one line each:
//     struct MoveSystem : ecs::System {
//         ecs::WorldRef world{this};
//         ecs::SharedRef<GameState> state{this};
//         ecs::PoolRef<Position> positions{this};
//         ecs::FilterRef<ecs::Inc<Position, Velocity>, ecs::Exc<Frozen>> moving{this};
//         void Run() override { for (ecs::Entity e : moving) positions->Get(e).x += 1; }
//     };
//   `ecs::OwningFilterRef<...>` is the same field for an owning filter (see OWNING FILTERS).
//   `ecs::Systems group(world, &gameState)` then Add (in order), Inject, Init, Run every frame,
//   Destroy. Init, Run and Destroy all go in the order systems were added. A SharedRef whose type
//   differs from the group's shared object, or using any field before Inject, aborts with a
//   message naming the system and the field type.
//
// INTROSPECTION
//   Register a component for dumps right after its definition, in the same namespace:
//     struct Health { int MaxValue = 0; int CurrentValue = 0; };
//     ECS_COMPONENT(Health, MaxValue, CurrentValue)
//     struct Frozen {};
//     ECS_COMPONENT(Frozen)
//   `ecs::DumpWorld(world)` gives {"entities": [{"id": N, "components": {"Health": {"MaxValue": ..,
//   "CurrentValue": ..}, "Frozen": {}}}]} with entities by ascending id, components by name and
//   fields in declared order. Field values go through nlohmann's ADL `to_json`: int, float, bool,
//   std::string, enums and std::vector of those work out of the box. Raw pointers print as null or
//   "<ptr>" unless a converter is visible; to override, declare in the pointee's namespace
//     void to_json(nlohmann::ordered_json& j, const SceneNode* node);
//   Unregistered component types work everywhere else but are left out of dumps.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace ecs {

using Entity = int32_t;
inline constexpr Entity kNone = -1;

class World;
class Filter;
class System;
class Systems;

// Prints "ecs: <message>" to stderr and aborts. Used for programming errors.
[[noreturn]] void Fail(const std::string& message);

namespace detail {

// Compiler-generated type name, no RTTI needed ("Position", "game::Health", ...).
template <class T>
constexpr std::string_view TypeName() {
    std::string_view s = __PRETTY_FUNCTION__;
    constexpr std::string_view kKey = "T = ";
    const size_t begin = s.find(kKey) + kKey.size();
    const size_t end = s.find_first_of(";]", begin);
    return s.substr(begin, end - begin);
}

// Dense per-kind type indices: components, filter keys and shared-object types are numbered
// separately so the lookup tables stay small.
template <class Kind>
struct TypeCounter {
    static uint32_t Next() {
        static uint32_t next = 0;
        return next++;
    }
};
template <class Kind, class T>
uint32_t TypeIndex() {
    static const uint32_t index = TypeCounter<Kind>::Next();
    return index;
}
struct ComponentKind {};
struct FilterKind {};
struct SharedKind {};

#ifndef NDEBUG
#define ECS_DEBUG_CHECK(cond, ...)                      \
    do {                                                \
        if (!(cond)) ::ecs::detail::FailF(__VA_ARGS__); \
    } while (false)
#else
#define ECS_DEBUG_CHECK(cond, ...) \
    do {                           \
    } while (false)
#endif

[[noreturn]] void FailF(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Field conversion for dumps.

template <class M>
void FieldToJson(nlohmann::ordered_json& j, const M& value) {
    if constexpr (std::is_pointer_v<M> &&
                  !std::is_constructible_v<nlohmann::ordered_json, const M&>) {
        if (value == nullptr) {
            j = nullptr;
        } else {
            j = "<ptr>";
        }
    } else {
        j = value;
    }
}

template <class T>
struct FieldInfo {
    template <class M>
    FieldInfo(const char* fieldName, M T::*member)
        : name(fieldName),
          write([member](const T& c, nlohmann::ordered_json& j) { FieldToJson(j, c.*member); }) {}
    std::string name;
    std::function<void(const T&, nlohmann::ordered_json&)> write;
};

template <class T>
struct ComponentInfo {
    std::string name;
    std::vector<FieldInfo<T>> fields;
};

namespace detail {
template <class T>
concept Described = requires(const T* p) {
    { EcsDescribe(p) } -> std::same_as<ComponentInfo<T>>;
};
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Pools.

class PoolBase {
public:
    PoolBase(const PoolBase&) = delete;
    PoolBase& operator=(const PoolBase&) = delete;
    virtual ~PoolBase() = default;

    bool Has(Entity e) const {
        return static_cast<uint32_t>(e) < sparse_.size() && sparse_[e] >= 0;
    }
    // Number of entities that have this component.
    int32_t Count() const { return count_; }
    // Registered name, or the compiler's name for unregistered types.
    const std::string& Name() const { return name_; }
    bool Registered() const { return registered_; }

    // Calls f(e) for every entity with the component, in storage order.
    template <class F>
    void ForEach(F&& f) const {
        for (size_t i = 0, n = dense_.size(); i < n; ++i) {
            if (dense_[i] >= 0) f(dense_[i]);
        }
    }

    virtual void Del(Entity e) = 0;
    virtual void DumpComponent(Entity e, nlohmann::ordered_json& out) const = 0;

protected:
    PoolBase(World* world, std::string name, bool registered, uint32_t type)
        : world_(world), name_(std::move(name)), registered_(registered), type_(type) {}

    // Defined after Filter: a pass over an owned pool also freezes its owner's packed range.
    void Lock();
    void Unlock();
    virtual void CloseHoles() = 0;
    // Swaps two dense slots, keeping sparse_ and the component data in step.
    virtual void SwapSlots(int32_t i, int32_t j) = 0;

    // Owning-filter bookkeeping, only called when watched_ is set.
    void OnAdded(Entity e);
    void OnRemoving(Entity e);
    void OnRemoved(Entity e);

    World* world_;
    std::vector<int32_t> sparse_;  // entity -> dense index, -1 when absent
    std::vector<Entity> dense_;    // dense index -> entity, kNone for a hole left during a pass
    std::vector<int32_t> holes_;   // dense indices deleted while locked
    int32_t count_ = 0;
    int32_t locks_ = 0;
    std::string name_;
    bool registered_;
    bool watched_ = false;             // some owning filter owns or excludes this pool
    uint32_t type_;                    // component type index
    Filter* owner_ = nullptr;          // the owning filter that packs this pool
    std::vector<Filter*> excludedBy_;  // owning filters that exclude this component

    friend class Filter;
    friend class World;
};

template <class T>
class Pool final : public PoolBase {
    static_assert(std::is_default_constructible_v<T>, "components must be default-constructible");

public:
    static constexpr bool kTag = std::is_empty_v<T>;

    explicit Pool(World* world);

    T& Add(Entity e);
    T& Get(Entity e) {
        ECS_DEBUG_CHECK(Has(e), "Get<%s>: entity %d does not have this component%s", name_.c_str(),
                        e, DeadNote(e));
        if constexpr (kTag) {
            return tag_;
        } else {
            return data_[sparse_[e]];
        }
    }
    const T& Get(Entity e) const { return const_cast<Pool*>(this)->Get(e); }
    void Del(Entity e) override;

    void DumpComponent(Entity e, nlohmann::ordered_json& out) const override {
        out = nlohmann::ordered_json::object();
        if constexpr (detail::Described<T>) {
            const T& c = Get(e);
            for (const FieldInfo<T>& f : info_->fields) f.write(c, out[f.name]);
        }
    }

private:
    const char* DeadNote(Entity e) const;
    void CloseHoles() override;
    void SwapSlots(int32_t i, int32_t j) override {
        if (i == j) return;
        std::swap(dense_[i], dense_[j]);
        sparse_[dense_[i]] = i;
        sparse_[dense_[j]] = j;
        if constexpr (!kTag) {
            using std::swap;
            swap(data_[i], data_[j]);
        }
    }

    struct Empty {};
    [[no_unique_address]] std::conditional_t<kTag, Empty, std::vector<T>> data_;
    [[no_unique_address]] std::conditional_t<kTag, T, Empty> tag_{};
    std::unique_ptr<ComponentInfo<T>> info_;

    friend class Filter;
};

// ---------------------------------------------------------------------------------------------
// Filters.

template <class... Ts>
struct Inc {};
template <class... Ts>
struct Exc {};

class Filter {
public:
    // Most component types a filter may include, and separately exclude.
    static constexpr size_t kMaxTypes = 8;
    struct End {};

    // Move-only: it pins the driving pool for the length of a pass.
    class Iterator {
    public:
        Iterator(const Filter* filter, PoolBase* driver) : driver_(driver) {
            for (const PoolBase* p : filter->include_) {
                if (p != driver) others_[otherCount_++] = p;
            }
            for (const PoolBase* p : filter->exclude_) excluded_[excludedCount_++] = p;
            end_ = driver->dense_.size();
            driver_->Lock();
            Settle();
        }
        Iterator(Iterator&& o) noexcept : Iterator(o) { o.driver_ = nullptr; }
        Iterator(const Iterator&) = delete;
        Iterator& operator=(const Iterator&) = delete;
        Iterator& operator=(Iterator&&) = delete;
        ~Iterator() {
            if (driver_ != nullptr) driver_->Unlock();
        }

        Entity operator*() const {
            ECS_DEBUG_CHECK(index_ < driver_->dense_.size(), "filter pass ran past its pool (%s)",
                            driver_->name_.c_str());
            return driver_->dense_[index_];
        }
        Iterator& operator++() {
            ++index_;
            Settle();
            return *this;
        }
        bool operator!=(End) const { return index_ < end_; }
        bool operator==(End) const { return index_ >= end_; }

    private:
        Iterator(Iterator& o) = default;
        void Settle() {
            while (index_ < end_ && !Matches(driver_->dense_[index_])) ++index_;
        }
        bool Matches(Entity e) const {
            if (e < 0) return false;  // a hole left by a deletion during this pass
            for (uint32_t i = 0; i < otherCount_; ++i) {
                if (!others_[i]->Has(e)) return false;
            }
            for (uint32_t i = 0; i < excludedCount_; ++i) {
                if (excluded_[i]->count_ != 0 && excluded_[i]->Has(e)) return false;
            }
            return true;
        }

        PoolBase* driver_;
        size_t index_ = 0;
        size_t end_ = 0;
        uint32_t otherCount_ = 0;
        uint32_t excludedCount_ = 0;
        const PoolBase* others_[kMaxTypes];
        const PoolBase* excluded_[kMaxTypes];
    };

    Filter(std::vector<PoolBase*> include, std::vector<PoolBase*> exclude)
        : include_(std::move(include)), exclude_(std::move(exclude)) {}
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    Iterator begin() const { return Iterator(this, Driver()); }
    End end() const { return {}; }

    bool Matches(Entity e) const {
        if (e < 0) return false;
        for (const PoolBase* p : include_) {
            if (!p->Has(e)) return false;
        }
        for (const PoolBase* p : exclude_) {
            if (p->Has(e)) return false;
        }
        return true;
    }
    int32_t GetEntitiesCount() const {
        int32_t n = 0;
        for (Entity e : *this) {
            (void)e;
            ++n;
        }
        return n;
    }
    bool empty() const { return First() == kNone; }
    // First entity a pass would visit, or kNone.
    Entity First() const {
        Iterator it = begin();
        return it != end() ? *it : kNone;
    }

    // True once World::OwningFilter made this filter the owner of its include pools.
    bool IsOwning() const { return owning_; }

    // Calls f(Ts&...) or f(Entity, Ts&...) for every matching entity. On an owning filter this is
    // a walk over packed arrays; otherwise (or while the packed range waits for a rebuild) it is
    // the per-entity pass. No Add/Del on this filter's pools inside f (see OWNING FILTERS).
    template <class... Ts, class F>
    void Each(F&& f) {
        static_assert(sizeof...(Ts) > 0, "name the components the callback takes");
        WalkGuard guard(this);
        if (owning_ && !stale_) {
            WalkPacked(f, packed_, include_.front()->dense_.data(), Column<Ts>()...);
        } else {
            WalkEntities<Ts...>(f, FindPool<Ts>()...);
        }
    }

    // The packed arrays of an owning filter: {Ts*..., count}, index i is the same entity in every
    // array. Valid until the next Add/Del on one of this filter's pools. Aborts on a non-owning
    // filter, or while a per-entity pass over an owned pool has left the range to be rebuilt.
    template <class... Ts>
    std::tuple<Ts*..., int32_t> Packed() {
        static_assert(sizeof...(Ts) > 0, "name the components to pack");
        static_assert((!std::is_empty_v<Ts> && ...), "tags have no per-entity data to pack");
        RequirePacked();
        return {Column<Ts>()..., packed_};
    }
    // Entity ids of the packed range, in the order of Packed's arrays.
    const Entity* PackedEntities() {
        RequirePacked();
        return include_.front()->dense_.data();
    }

private:
    struct WalkGuard {
        explicit WalkGuard(Filter* f) : filter(f) { ++filter->walking_; }
        ~WalkGuard() { --filter->walking_; }
        WalkGuard(const WalkGuard&) = delete;
        WalkGuard& operator=(const WalkGuard&) = delete;
        Filter* filter;
    };

    template <class T>
    static T& At(T* column, int32_t i) {
        if constexpr (std::is_empty_v<T>) {
            return *column;
        } else {
            return column[i];
        }
    }
    template <class F, class... Ts>
    static void WalkPacked(F& f, const int32_t n, const Entity* entities, Ts*... columns) {
        for (int32_t i = 0; i < n; ++i) {
            if constexpr (std::is_invocable_v<F&, Entity, Ts&...>) {
                f(entities[i], At(columns, i)...);
            } else {
                f(At(columns, i)...);
            }
        }
    }
    template <class... Ts, class F, class... P>
    void WalkEntities(F& f, P*... pools) const {
        for (Entity e : *this) {
            if constexpr (std::is_invocable_v<F&, Entity, Ts&...>) {
                f(e, static_cast<Ts&>(pools->Get(e))...);
            } else {
                f(static_cast<Ts&>(pools->Get(e))...);
            }
        }
    }

    template <class T>
    Pool<std::remove_cv_t<T>>* FindPool() const {
        const uint32_t type = detail::TypeIndex<detail::ComponentKind, std::remove_cv_t<T>>();
        for (PoolBase* p : include_) {
            if (p->type_ == type) return static_cast<Pool<std::remove_cv_t<T>>*>(p);
        }
        FailNotIncluded(detail::TypeName<T>());
    }
    template <class T>
    T* Column() const {
        Pool<std::remove_cv_t<T>>* pool = FindPool<T>();
        if constexpr (std::is_empty_v<T>) {
            return &pool->tag_;
        } else {
            return pool->data_.data();
        }
    }
    [[noreturn]] void FailNotIncluded(std::string_view type) const;
    void RequirePacked() const;

    PoolBase* Driver() const {
        PoolBase* best = include_.front();
        for (PoolBase* p : include_) {
            if (p->Count() < best->Count()) best = p;
        }
        return best;
    }

    // Owning side, see ecs.cpp.
    void TakeOwnership();
    void Rebuild();
    void MoveIn(Entity e);
    void MoveOut(Entity e);
    bool InPacked(Entity e) const {
        const PoolBase* p = include_.front();
        return p->Has(e) && p->sparse_[e] < packed_;
    }
    void CheckNotWalking(const char* op, const PoolBase& pool, Entity e) const;
    void IncludeAdded(const PoolBase& pool, Entity e);
    void IncludeRemoving(const PoolBase& pool, Entity e);
    void ExcludeAdded(const PoolBase& pool, Entity e);
    void ExcludeRemoved(Entity e);
    std::string Describe() const;

    std::vector<PoolBase*> include_;
    std::vector<PoolBase*> exclude_;
    bool owning_ = false;
    bool ownershipAsked_ = false;
    bool stale_ = false;       // the packed range needs a rebuild once no owned pool is locked
    int32_t packed_ = 0;       // matching entities sit at dense [0, packed_) of each owned pool
    int32_t lockedPools_ = 0;  // owned pools a per-entity pass is walking right now
    int32_t walking_ = 0;      // Each calls in progress

    friend class PoolBase;
    friend class World;
};

inline void PoolBase::Lock() {
    if (locks_++ == 0 && owner_ != nullptr) ++owner_->lockedPools_;
}

inline void PoolBase::Unlock() {
    if (--locks_ != 0) return;
    if (!holes_.empty()) CloseHoles();
    if (owner_ != nullptr && --owner_->lockedPools_ == 0 && owner_->stale_) owner_->Rebuild();
}

// ---------------------------------------------------------------------------------------------
// World.

// An entity id plus the generation it had when packed; see World::Pack.
struct PackedEntity {
    Entity id = kNone;
    uint32_t generation = 0;
    bool operator==(const PackedEntity&) const = default;
};

class World {
public:
    World() = default;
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
        if (index >= filters_.size()) filters_.resize(index + 1);
        if (filters_[index] == nullptr) [[unlikely]] {
            filters_[index] = std::make_unique<ecs::Filter>(Pools(IncT{}), Pools(ExcT{}));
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
        if (index >= poolsByType_.size()) poolsByType_.resize(index + 1);
        auto pool = std::make_unique<Pool<T>>(this);
        Pool<T>& ref = *pool;
        pools_.push_back(pool.get());
        poolsByType_[index] = std::move(pool);
        return ref;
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
    std::vector<std::unique_ptr<PoolBase>> poolsByType_;
    std::vector<PoolBase*> pools_;
    std::vector<std::unique_ptr<ecs::Filter>> filters_;

    template <class T>
    friend class Pool;
};

// ---------------------------------------------------------------------------------------------
// Pool implementation.

template <class T>
Pool<T>::Pool(World* world)
    : PoolBase(world, std::string(detail::TypeName<T>()), false,
               detail::TypeIndex<detail::ComponentKind, T>()) {
    if constexpr (detail::Described<T>) {
        info_ = std::make_unique<ComponentInfo<T>>(EcsDescribe(static_cast<const T*>(nullptr)));
        name_ = info_->name;
        registered_ = true;
    }
}

template <class T>
const char* Pool<T>::DeadNote(Entity e) const {
    return world_->IsAlive(e) ? "" : " (the entity is dead: stale id?)";
}

template <class T>
T& Pool<T>::Add(Entity e) {
    ECS_DEBUG_CHECK(world_->IsAlive(e), "Add<%s>: entity %d is not alive (stale id?)",
                    name_.c_str(), e);
    if (static_cast<size_t>(e) >= sparse_.size()) [[unlikely]] {
        sparse_.resize(std::max(static_cast<size_t>(e) + 1, world_->SlotCount()), -1);
    }
    if (sparse_[e] >= 0) [[unlikely]] {
        ECS_DEBUG_CHECK(false, "Add<%s>: entity %d already has this component", name_.c_str(), e);
        return Get(e);
    }
    sparse_[e] = static_cast<int32_t>(dense_.size());
    dense_.push_back(e);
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
    ECS_DEBUG_CHECK(world_->IsAlive(e), "Del<%s>: entity %d is not alive (stale id?)",
                    name_.c_str(), e);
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
    std::sort(holes_.begin(), holes_.end(), std::greater<>());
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

// ---------------------------------------------------------------------------------------------
// Systems and injection.

namespace detail {

struct InjectContext {
    World* world = nullptr;
    void* shared = nullptr;
    uint32_t sharedType = 0;
    std::string_view sharedName;
};

class FieldBase {
public:
    explicit FieldBase(System* owner);
    FieldBase(const FieldBase&) = delete;
    FieldBase& operator=(const FieldBase&) = delete;
    virtual ~FieldBase() = default;
    virtual void Inject(const InjectContext& context) = 0;

protected:
    [[noreturn]] void FailNotInjected(std::string_view fieldType) const;
    [[noreturn]] void FailSharedType(std::string_view wanted, std::string_view given) const;
    System* owner_;
};

}  // namespace detail

class System {
public:
    System() = default;
    System(const System&) = delete;
    System& operator=(const System&) = delete;
    virtual ~System() = default;

    virtual void Init() {}
    virtual void Run() {}
    virtual void Destroy() {}

    // The system's type name, known once it is added to a group.
    std::string_view Name() const { return name_; }

private:
    std::vector<detail::FieldBase*> fields_;
    std::string_view name_;
    friend class detail::FieldBase;
    friend class Systems;
};

class WorldRef final : detail::FieldBase {
public:
    using FieldBase::FieldBase;
    World* operator->() const { return &**this; }
    World& operator*() const {
        if (world_ == nullptr) [[unlikely]]
            FailNotInjected("ecs::WorldRef");
        return *world_;
    }
    void Inject(const detail::InjectContext& c) override { world_ = c.world; }

private:
    World* world_ = nullptr;
};

template <class T>
class SharedRef final : detail::FieldBase {
public:
    using FieldBase::FieldBase;
    T* operator->() const { return &**this; }
    T& operator*() const {
        if (shared_ == nullptr) [[unlikely]]
            FailNotInjected(FieldType());
        return *shared_;
    }
    void Inject(const detail::InjectContext& c) override {
        if (c.shared == nullptr || c.sharedType != detail::TypeIndex<detail::SharedKind, T>()) {
            FailSharedType(detail::TypeName<T>(), c.shared == nullptr ? "nothing" : c.sharedName);
        }
        shared_ = static_cast<T*>(c.shared);
    }

private:
    static std::string FieldType() {
        return "ecs::SharedRef<" + std::string(detail::TypeName<T>()) + ">";
    }
    T* shared_ = nullptr;
};

template <class T>
class PoolRef final : detail::FieldBase {
public:
    using FieldBase::FieldBase;
    Pool<T>* operator->() const { return &**this; }
    Pool<T>& operator*() const {
        if (pool_ == nullptr) [[unlikely]] {
            FailNotInjected("ecs::PoolRef<" + std::string(detail::TypeName<T>()) + ">");
        }
        return *pool_;
    }
    void Inject(const detail::InjectContext& c) override { pool_ = &c.world->GetPool<T>(); }

private:
    Pool<T>* pool_ = nullptr;
};

namespace detail {
template <class IncT, class ExcT, bool kOwning>
class FilterField : FieldBase {
public:
    using FieldBase::FieldBase;
    ecs::Filter* operator->() const { return &**this; }
    ecs::Filter& operator*() const {
        if (filter_ == nullptr) [[unlikely]] {
            FailNotInjected(std::string(kOwning ? "ecs::OwningFilterRef<" : "ecs::FilterRef<") +
                            std::string(TypeName<IncT>()) + ", " + std::string(TypeName<ExcT>()) +
                            ">");
        }
        return *filter_;
    }
    // So `for (ecs::Entity e : filterRef)` works without dereferencing.
    ecs::Filter::Iterator begin() const { return (**this).begin(); }
    ecs::Filter::End end() const { return {}; }
    void Inject(const InjectContext& c) override {
        if constexpr (kOwning) {
            filter_ = &c.world->OwningFilter<IncT, ExcT>();
        } else {
            filter_ = &c.world->Filter<IncT, ExcT>();
        }
    }

private:
    ecs::Filter* filter_ = nullptr;
};
}  // namespace detail

template <class IncT, class ExcT = Exc<>>
class FilterRef final : public detail::FilterField<IncT, ExcT, false> {
public:
    using detail::FilterField<IncT, ExcT, false>::FilterField;
};

// A FilterRef whose filter owns its include pools, for systems that walk it with Each or Packed.
template <class IncT, class ExcT = Exc<>>
class OwningFilterRef final : public detail::FilterField<IncT, ExcT, true> {
public:
    using detail::FilterField<IncT, ExcT, true>::FilterField;
};

// An ordered group of systems sharing one world and, optionally, one shared object.
class Systems {
public:
    explicit Systems(World& world) { context_.world = &world; }
    template <class S>
    Systems(World& world, S* shared) {
        context_.world = &world;
        context_.shared = shared;
        context_.sharedType = detail::TypeIndex<detail::SharedKind, S>();
        context_.sharedName = detail::TypeName<S>();
    }
    Systems(const Systems&) = delete;
    Systems& operator=(const Systems&) = delete;

    template <class T>
    T& Add(std::unique_ptr<T> system) {
        static_assert(std::is_base_of_v<System, T>, "systems derive from ecs::System");
        T& ref = *system;
        ref.name_ = detail::TypeName<T>();
        systems_.push_back(std::move(system));
        if (injected_) InjectOne(ref);
        return ref;
    }
    template <class T>
    T& Add(T* system) {
        return Add(std::unique_ptr<T>(system));
    }

    // Drops the systems `drop` picks and keeps the others in order (a test narrowing a
    // schedule). Only before Inject: afterwards it aborts.
    void RemoveIf(const std::function<bool(const System&)>& drop);

    // Fills every declared field of every system added so far (and of any added later).
    void Inject();
    void Init();
    void Run();
    void Destroy();

    World& GetWorld() const { return *context_.world; }
    const std::vector<std::unique_ptr<System>>& GetSystems() const { return systems_; }

private:
    void InjectOne(System& system);

    detail::InjectContext context_;
    std::vector<std::unique_ptr<System>> systems_;
    bool injected_ = false;
};

// ---------------------------------------------------------------------------------------------
// Dumps.

// {"id": e, "components": {"Name": {...}, ...}} for a live entity; registered components only,
// by name.
nlohmann::ordered_json DumpEntity(const World& world, Entity e);
// {"entities": [DumpEntity(e) for each live entity by ascending id]}
nlohmann::ordered_json DumpWorld(const World& world);
// DumpEntity as one line of text, for logs and test failure messages.
std::string Describe(const World& world, Entity e);

}  // namespace ecs

// ---------------------------------------------------------------------------------------------
// ECS_COMPONENT(Type, Field1, Field2, ...): registers Type and its fields for dumps. Use it at
// namespace scope, in Type's namespace, right after the definition. ECS_COMPONENT(Tag) for tags.

#define ECS_DETAIL_PARENS ()
#define ECS_DETAIL_EXPAND(...) \
    ECS_DETAIL_EXPAND3(ECS_DETAIL_EXPAND3(ECS_DETAIL_EXPAND3(ECS_DETAIL_EXPAND3(__VA_ARGS__))))
#define ECS_DETAIL_EXPAND3(...) \
    ECS_DETAIL_EXPAND2(ECS_DETAIL_EXPAND2(ECS_DETAIL_EXPAND2(ECS_DETAIL_EXPAND2(__VA_ARGS__))))
#define ECS_DETAIL_EXPAND2(...) \
    ECS_DETAIL_EXPAND1(ECS_DETAIL_EXPAND1(ECS_DETAIL_EXPAND1(ECS_DETAIL_EXPAND1(__VA_ARGS__))))
#define ECS_DETAIL_EXPAND1(...) __VA_ARGS__
#define ECS_DETAIL_FOR_EACH(macro, type, ...) \
    __VA_OPT__(ECS_DETAIL_EXPAND(ECS_DETAIL_FOR_EACH_STEP(macro, type, __VA_ARGS__)))
#define ECS_DETAIL_FOR_EACH_STEP(macro, type, first, ...) \
    macro(type, first)                                    \
        __VA_OPT__(, ECS_DETAIL_FOR_EACH_AGAIN ECS_DETAIL_PARENS(macro, type, __VA_ARGS__))
#define ECS_DETAIL_FOR_EACH_AGAIN() ECS_DETAIL_FOR_EACH_STEP
#define ECS_DETAIL_FIELD(type, field) ::ecs::FieldInfo<type>(#field, &type::field)

#define ECS_COMPONENT(type, ...)                                                  \
    [[maybe_unused]] inline ::ecs::ComponentInfo<type> EcsDescribe(const type*) { \
        return ::ecs::ComponentInfo<type>{                                        \
            #type, {ECS_DETAIL_FOR_EACH(ECS_DETAIL_FIELD, type, __VA_ARGS__)}};   \
    }
