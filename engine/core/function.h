#pragma once
// Two small callables for headers that take or keep a function, in place of std::function
// (whose header costs every file that includes ours some 39,000 lines):
//   - FunctionRef<R(A...)> borrows a callable for the length of a call (visitors, "run this
//     now" parameters). It never owns: keep one only while the callable it was made from lives.
//   - UniqueFunction<R(A...)> owns a callable (wait routines, tween completions, listeners).
//     Move-only; empty when default-built or moved from, and calling an empty one is a
//     precondition failure (test it with operator bool first where it may be empty).
// Both take lambdas, function pointers and std::function objects alike.
#include <cstddef>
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
    template <class F, class = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> &&
                                                std::is_invocable_r_v<R, F&, A...>>>
    FunctionRef(F&& f) noexcept
        : callable_(const_cast<void*>(static_cast<const void*>(&f))),
          call_([](void* c, A... a) -> R {
              return detail::Invoke<R>(*static_cast<std::remove_reference_t<F>*>(c), std::forward<A>(a)...);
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
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, UniqueFunction> &&
                                       !std::is_same_v<D, std::nullptr_t> &&
                                       std::is_invocable_r_v<R, D&, A...>>>
    UniqueFunction(F&& f) {
        if constexpr (std::is_pointer_v<D> || std::is_constructible_v<bool, const D&>) {
            // A null function pointer or an empty std::function gives an empty UniqueFunction.
            if (!static_cast<bool>(f)) return;
        }
        callable_ = new D(std::forward<F>(f));
        ops_ = &kOps<D>;
    }
    UniqueFunction(UniqueFunction&& o) noexcept : callable_(o.callable_), ops_(o.ops_) {
        o.callable_ = nullptr, o.ops_ = nullptr;
    }
    UniqueFunction& operator=(UniqueFunction&& o) noexcept {
        if (this != &o) {
            reset();
            callable_ = o.callable_, ops_ = o.ops_;
            o.callable_ = nullptr, o.ops_ = nullptr;
        }
        return *this;
    }
    UniqueFunction(const UniqueFunction&) = delete;
    UniqueFunction& operator=(const UniqueFunction&) = delete;
    ~UniqueFunction() { reset(); }

    explicit operator bool() const { return ops_ != nullptr; }
    // Precondition: not empty.
    R operator()(A... a) const { return ops_->call(callable_, std::forward<A>(a)...); }
    void reset() {
        if (ops_) ops_->destroy(callable_);
        callable_ = nullptr, ops_ = nullptr;
    }

private:
    struct Ops {
        R (*call)(void*, A...);
        void (*destroy)(void*);
    };
    template <class D>
    static constexpr Ops kOps{
        [](void* c, A... a) -> R { return detail::Invoke<R>(*static_cast<D*>(c), std::forward<A>(a)...); },
        [](void* c) { delete static_cast<D*>(c); }};
    void* callable_ = nullptr;
    const Ops* ops_ = nullptr;
};

}  // namespace engine
