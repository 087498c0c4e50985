#pragma once
// Filters over a world's pools: the per-entity pass and, for owning filters, the packed walks
// (see ecs/ecs.hpp, FILTERS and OWNING FILTERS).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "ecs/detail.hpp"
#include "ecs/fwd.hpp"
#include "ecs/pool.hpp"

namespace ecs {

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
            ECS_DEBUG_CHECK(index_ < driver_->dense_.size(), "filter pass ran past its pool (%.*s)",
                            static_cast<int>(driver_->name_.size()), driver_->name_.data());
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
    // The pools the filter includes and excludes, in the order its Inc and Exc name them.
    const std::vector<PoolBase*>& Included() const { return include_; }
    const std::vector<PoolBase*>& Excluded() const { return exclude_; }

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

}  // namespace ecs
