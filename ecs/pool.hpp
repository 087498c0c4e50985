#pragma once
// Component pools: one Pool<T> per component type per world (see ecs/ecs.hpp, POOLS). The member
// definitions that need the world are in ecs/world.hpp.
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "ecs/detail.hpp"
#include "ecs/fwd.hpp"

namespace ecs {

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
    std::string_view Name() const { return name_; }
    bool Registered() const { return info_ != nullptr; }
    // What ECS_COMPONENT registered (null for unregistered types); read by the dumps.
    const ComponentInfo* Info() const { return info_; }
    // The component of e, untyped, for the dumps. Precondition: Has(e).
    virtual const void* Address(Entity e) const = 0;

    // Calls f(e) for every entity with the component, in storage order.
    template <class F>
    void ForEach(F&& f) const {
        for (size_t i = 0, n = dense_.size(); i < n; ++i) {
            if (dense_[i] >= 0) f(dense_[i]);
        }
    }

    virtual void Del(Entity e) = 0;

protected:
    PoolBase(World* world, std::string_view name, uint32_t type)
        : world_(world), name_(name), type_(type) {}

    // Defined after Filter: a pass over an owned pool also freezes its owner's packed range.
    void Lock();
    void Unlock();
    virtual void CloseHoles() = 0;
    // holes_ largest first, the order CloseHoles fills them in.
    void SortHoles();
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
    std::string_view name_;                // static storage: a type name or a registered name
    const ComponentInfo* info_ = nullptr;  // static storage, see ECS_COMPONENT
    bool watched_ = false;                 // some owning filter owns or excludes this pool
    uint32_t type_;                        // component type index
    Filter* owner_ = nullptr;              // the owning filter that packs this pool
    std::vector<Filter*> excludedBy_;      // owning filters that exclude this component

    friend class Filter;
    friend class World;
};

namespace detail {
// ECS_COMPONENT declares this for its type, found by argument-dependent lookup.
template <class T>
concept Described = requires(const T* p) {
    { EcsDescribe(p) } -> std::same_as<const ComponentInfo&>;
};
}  // namespace detail

template <class T>
class Pool final : public PoolBase {
    static_assert(std::is_default_constructible_v<T>, "components must be default-constructible");

public:
    static constexpr bool kTag = std::is_empty_v<T>;

    explicit Pool(World* world);

    T& Add(Entity e);
    T& Get(Entity e) {
        ECS_DEBUG_CHECK(Has(e), "Get<%.*s>: entity %d does not have this component%s",
                        static_cast<int>(name_.size()), name_.data(), e, DeadNote(e));
        if constexpr (kTag) {
            return tag_;
        } else {
            return data_[sparse_[e]];
        }
    }
    const T& Get(Entity e) const { return const_cast<Pool*>(this)->Get(e); }
    void Del(Entity e) override;
    const void* Address(Entity e) const override { return &Get(e); }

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

    friend class Filter;
};

}  // namespace ecs
