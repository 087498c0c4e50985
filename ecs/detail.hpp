#pragma once
// Internals shared by the ECS headers: type names and indices without RTTI, and the checks that
// abort with a message.
#include <cstdint>
#include <string_view>

namespace ecs {

// Prints "ecs: <message>" to stderr and aborts. Used for programming errors.
[[noreturn]] void Fail(std::string_view message);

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
}  // namespace ecs
