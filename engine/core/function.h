#pragma once
// Two small callables for headers that take or keep a function, in place of std::function
// (whose header costs every file that includes ours some 39,000 lines):
//   - FunctionRef<R(A...)> borrows a callable for the length of a call (visitors, "run this
//     now" parameters). It never owns: keep one only while the callable it was made from lives.
//   - UniqueFunction<R(A...)> owns a callable (wait routines, tween completions, listeners).
//     Move-only; empty when default-built or moved from, and calling an empty one is a
//     precondition failure (test it with operator bool first where it may be empty). Small
//     callables are kept without allocating.
// Both take lambdas, function pointers and std::function objects alike.
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

namespace detail {
// Calls f; for R = void whatever f returns is dropped.
template <class R, class F, class... A>
R Invoke(F& f, A&&... a) {
    if constexpr (std::is_void_v<R>)
        f(std::forward<A>(a)...);
    else
        return f(std::forward<A>(a)...);
}
}  // namespace detail

template <class Signature>
class FunctionRef;

template <class R, class... A>
class FunctionRef<R(A...)> {
public:
    // std::conjunction stops at the first false test, so copying a FunctionRef never asks
    // whether it is invocable (that needs a complete return type, which a header may only name).
    template <class F, class = std::enable_if_t<std::conjunction_v<
                           std::negation<std::is_same<std::remove_cvref_t<F>, FunctionRef>>,
                           std::is_invocable_r<R, F&, A...>>>>
    FunctionRef(F&& f) noexcept
        : callable_(const_cast<void*>(static_cast<const void*>(&f))),
          call_([](void* c, A... a) -> R {
              return detail::Invoke<R>(*static_cast<std::remove_reference_t<F>*>(c),
                                       std::forward<A>(a)...);
          }) {}

    R operator()(A... a) const { return call_(callable_, std::forward<A>(a)...); }

private:
    void* callable_;
    R (*call_)(void*, A...);
};

template <class Signature>
class UniqueFunction;

template <class R, class... A>
class UniqueFunction<R(A...)> {
public:
    UniqueFunction() = default;
    UniqueFunction(std::nullptr_t) {}
    // As for FunctionRef: moving a UniqueFunction never tests it for being invocable.
    template <
        class F, class D = std::decay_t<F>,
        class = std::enable_if_t<std::conjunction_v<std::negation<std::is_same<D, UniqueFunction>>,
                                                    std::negation<std::is_same<D, std::nullptr_t>>,
                                                    std::is_invocable_r<R, D&, A...>>>>
    UniqueFunction(F&& f) {
        if constexpr (std::is_pointer_v<D> || std::is_constructible_v<bool, const D&>) {
            // A null function pointer or an empty std::function gives an empty UniqueFunction.
            if (!static_cast<bool>(f)) return;
        }
        if constexpr (kInline<D>) {
            ::new (static_cast<void*>(buffer_)) D(std::forward<F>(f));
        } else {
            D* held = new D(std::forward<F>(f));
            std::memcpy(buffer_, &held, sizeof held);
        }
        ops_ = &kOps<D>;
    }
    UniqueFunction(UniqueFunction&& o) noexcept : ops_(o.ops_) {
        std::memcpy(buffer_, o.buffer_, sizeof buffer_);
        o.ops_ = nullptr;
    }
    UniqueFunction& operator=(UniqueFunction&& o) noexcept {
        if (this != &o) {
            reset();
            std::memcpy(buffer_, o.buffer_, sizeof buffer_);
            ops_ = o.ops_, o.ops_ = nullptr;
        }
        return *this;
    }
    UniqueFunction(const UniqueFunction&) = delete;
    UniqueFunction& operator=(const UniqueFunction&) = delete;
    ~UniqueFunction() { reset(); }

    explicit operator bool() const { return ops_ != nullptr; }
    // Precondition: not empty.
    R operator()(A... a) const {
        return ops_->call(const_cast<unsigned char*>(buffer_), std::forward<A>(a)...);
    }
    void reset() {
        if (ops_ && ops_->destroy) ops_->destroy(buffer_);
        ops_ = nullptr;
    }

private:
    // Callables of two pointers or less that can be copied byte for byte (lambdas capturing a
    // few pointers or references, function pointers) live in the buffer: no allocation, as with
    // std::function. Others are allocated and the buffer holds the pointer.
    template <class D>
    static constexpr bool kInline = sizeof(D) <= 2 * sizeof(void*) &&
                                    alignof(D) <= alignof(void*) && std::is_trivially_copyable_v<D>;
    template <class D>
    static D& Held(void* buffer) {
        if constexpr (kInline<D>) {
            return *std::launder(static_cast<D*>(buffer));
        } else {
            D* held;
            std::memcpy(&held, buffer, sizeof held);
            return *held;
        }
    }
    struct Ops {
        R (*call)(void* buffer, A...);
        void (*destroy)(void* buffer);  // null for callables held in the buffer
    };
    template <class D>
    static constexpr Ops kOps{
        [](void* b, A... a) -> R { return detail::Invoke<R>(Held<D>(b), std::forward<A>(a)...); },
        kInline<D> ? nullptr : +[](void* b) { delete &Held<D>(b); }};
    alignas(void*) unsigned char buffer_[2 * sizeof(void*)] = {};
    const Ops* ops_ = nullptr;
};

}  // namespace engine
