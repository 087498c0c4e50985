#pragma once
// Registering components for world dumps: ECS_COMPONENT(Type, Field1, Field2, ...) at namespace
// scope, in Type's namespace, right after the definition (ECS_COMPONENT(Tag) for tags):
//     struct Health { int MaxValue = 0; int CurrentValue = 0; };
//     ECS_COMPONENT(Health, MaxValue, CurrentValue)
// Pools of a registered type are named after it, and ecs/dump.hpp prints their fields in
// declared order. Only the JSON library's forward declarations are needed here: the values are
// written through the functions of ecs/component.cpp and the converters below.
//
// How a field value is written, first match:
//   - a to_json(nlohmann::ordered_json&, const T&) found by argument-dependent lookup (declare it
//     in T's namespace, or for a pointer field in the pointee's namespace);
//   - bool, enums (their integer value), integers, floating point, std::string and anything
//     else that converts to std::string_view;
//   - ranges (std::vector, std::array) as arrays, element by element by these same rules;
//   - a specialisation nlohmann::adl_serializer<T> with a static to_json;
//   - any other pointer: null, or "<ptr>" when set.
// A class type that matches none of these is a compile error naming the type.
#include <cstddef>
#include <string_view>
#include <type_traits>

#include <nlohmann/json_fwd.hpp>

#include "ecs/fwd.hpp"

namespace ecs {

struct FieldInfo {
    const char* name = nullptr;
    void (*write)(const void* component, nlohmann::ordered_json& out) = nullptr;
};

struct ComponentInfo {
    const char* name;
    const FieldInfo* fields;  // `count` entries, in declared order
    size_t count;
};

namespace detail {

void PutNull(nlohmann::ordered_json& j);
void PutBool(nlohmann::ordered_json& j, bool value);
void PutInteger(nlohmann::ordered_json& j, long long value);
void PutUnsigned(nlohmann::ordered_json& j, unsigned long long value);
void PutNumber(nlohmann::ordered_json& j, double value);
void PutString(nlohmann::ordered_json& j, std::string_view value);
// Makes j an empty array, then each AppendTo(j) adds a null entry and gives it back to be set.
void PutEmptyArray(nlohmann::ordered_json& j);
nlohmann::ordered_json& AppendTo(nlohmann::ordered_json& array);

template <class M>
struct AlwaysFalse : std::false_type {};

}  // namespace detail

template <class M>
void FieldToJson(nlohmann::ordered_json& j, const M& value) {
    if constexpr (requires { to_json(j, value); }) {
        to_json(j, value);
    } else if constexpr (std::is_same_v<M, bool>) {
        detail::PutBool(j, value);
    } else if constexpr (std::is_enum_v<M>) {
        FieldToJson(j, static_cast<std::underlying_type_t<M>>(value));
    } else if constexpr (std::is_integral_v<M> && std::is_signed_v<M>) {
        detail::PutInteger(j, value);
    } else if constexpr (std::is_integral_v<M>) {
        detail::PutUnsigned(j, value);
    } else if constexpr (std::is_floating_point_v<M>) {
        detail::PutNumber(j, static_cast<double>(value));
    } else if constexpr (std::is_convertible_v<const M&, std::string_view>) {
        detail::PutString(j, std::string_view(value));
    } else if constexpr (requires { value.begin() != value.end(); }) {
        detail::PutEmptyArray(j);
        for (const auto& element : value) FieldToJson(detail::AppendTo(j), element);
    } else if constexpr (requires { nlohmann::adl_serializer<M>::to_json(j, value); }) {
        nlohmann::adl_serializer<M>::to_json(j, value);
    } else if constexpr (std::is_pointer_v<M>) {
        if (value == nullptr) {
            detail::PutNull(j);
        } else {
            detail::PutString(j, "<ptr>");
        }
    } else {
        static_assert(detail::AlwaysFalse<M>::value,
                      "no way to dump this field type: declare to_json(nlohmann::ordered_json&, "
                      "const T&) in its namespace");
    }
}

namespace detail {
template <class T, auto kMember>
void WriteMember(const void* component, nlohmann::ordered_json& out) {
    FieldToJson(out, static_cast<const T*>(component)->*kMember);
}
}  // namespace detail

}  // namespace ecs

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
        __VA_OPT__(ECS_DETAIL_FOR_EACH_AGAIN ECS_DETAIL_PARENS(macro, type, __VA_ARGS__))
#define ECS_DETAIL_FOR_EACH_AGAIN() ECS_DETAIL_FOR_EACH_STEP
#define ECS_DETAIL_FIELD(type, field) \
    ::ecs::FieldInfo{#field, &::ecs::detail::WriteMember<type, &type::field>},

// The table ends with an empty entry so that a tag's table is not an empty array.
#define ECS_COMPONENT(type, ...)                                                             \
    [[maybe_unused]] inline const ::ecs::ComponentInfo& EcsDescribe(const type*) {           \
        static constexpr ::ecs::FieldInfo kFields[] = {                                      \
            ECS_DETAIL_FOR_EACH(ECS_DETAIL_FIELD, type, __VA_ARGS__)::ecs::FieldInfo{}};     \
        static constexpr ::ecs::ComponentInfo kInfo{#type, kFields,                          \
                                                    sizeof kFields / sizeof kFields[0] - 1}; \
        return kInfo;                                                                        \
    }
