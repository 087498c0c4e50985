#pragma once
// Systems, their self-registering fields and the groups that inject and run them (see
// ecs/ecs.hpp, SYSTEMS).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ecs/detail.hpp"
#include "ecs/filter.hpp"
#include "ecs/fwd.hpp"
#include "ecs/world.hpp"

namespace ecs {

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
    // "<system>: field <kind><type> used before Systems::Inject()"; kind is "ecs::PoolRef<" and
    // the like, closed with ">" when it ends in "<".
    [[noreturn]] void FailNotInjected(std::string_view kind, std::string_view type = {},
                                      std::string_view moreType = {}) const;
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
            FailNotInjected("ecs::SharedRef<", detail::TypeName<T>());
        return *shared_;
    }
    void Inject(const detail::InjectContext& c) override {
        if (c.shared == nullptr || c.sharedType != detail::TypeIndex<detail::SharedKind, T>()) {
            FailSharedType(detail::TypeName<T>(), c.shared == nullptr ? "nothing" : c.sharedName);
        }
        shared_ = static_cast<T*>(c.shared);
    }

private:
    T* shared_ = nullptr;
};

template <class T>
class PoolRef final : detail::FieldBase {
public:
    using FieldBase::FieldBase;
    Pool<T>* operator->() const { return &**this; }
    Pool<T>& operator*() const {
        if (pool_ == nullptr) [[unlikely]] {
            FailNotInjected("ecs::PoolRef<", detail::TypeName<T>());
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
            FailNotInjected(kOwning ? "ecs::OwningFilterRef<" : "ecs::FilterRef<", TypeName<IncT>(),
                            TypeName<ExcT>());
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
    ~Systems();
    Systems(const Systems&) = delete;
    Systems& operator=(const Systems&) = delete;

    // Takes ownership of a system made with new (`group.Add(new MoveSystem)`).
    template <class T>
    T& Add(T* system) {
        static_assert(std::is_base_of_v<System, T>, "systems derive from ecs::System");
        system->name_ = detail::TypeName<T>();
        systems_.push_back(system);
        if (injected_) InjectOne(*system);
        return *system;
    }
    // The same from an owning smart pointer (`group.Add(std::make_unique<MoveSystem>())`).
    template <class Owner>
    requires requires(Owner owner) { owner.release(); }
    auto& Add(Owner owner) { return Add(owner.release()); }

    // Drops the systems `drop(const System&)` picks and keeps the others in order (a test
    // narrowing a schedule). Only before Inject: afterwards it aborts.
    template <class F>
    void RemoveIf(F&& drop) {
        if (injected_) FailRemoveAfterInject();
        size_t kept = 0;
        for (System* system : systems_) {
            if (drop(static_cast<const System&>(*system))) {
                delete system;
            } else {
                systems_[kept++] = system;
            }
        }
        systems_.resize(kept);
    }

    // Fills every declared field of every system added so far (and of any added later).
    void Inject();
    void Init();
    void Run();
    void Destroy();

    World& GetWorld() const { return *context_.world; }
    // In the order they were added; the group owns them.
    const std::vector<System*>& GetSystems() const { return systems_; }

private:
    void InjectOne(System& system);
    [[noreturn]] static void FailRemoveAfterInject();

    detail::InjectContext context_;
    std::vector<System*> systems_;
    bool injected_ = false;
};

}  // namespace ecs
