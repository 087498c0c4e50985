#pragma once
// The writers of the dumped fields that ECS_COMPONENT lists (ecs/component.hpp). Included only
// by the .cpp files that say ECS_DESCRIBE(Type) for their components, and by the dumps; the
// JSON values themselves are set through the functions of ecs/dump.cpp.
//
// How a field value is written, first match:
//   - a to_json(nlohmann::ordered_json&, const T&) found by argument-dependent lookup (declare it
//     in T's namespace, or for a pointer field in the pointee's namespace);
//   - bool, enums (their integer value), integers, floating point, std::string and anything
//     else that converts to std::string_view;
//   - ranges (std::vector, std::array) as arrays, element by element by these same rules;
//   - a specialisation nlohmann::adl_serializer<T> with a static to_json;
//   - any other pointer: null, or "<ptr>" when set.
// A class type that matches none of these is a compile error naming the type. The converters
// must be declared before ECS_DESCRIBE in the file that describes the component.
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "ecs/component.hpp"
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

// The header's list as a tuple: the type's name, then one Member per field.
struct ListFields {
    template <class... Members>
    constexpr auto operator()(const char* type, Members... members) const {
        return std::tuple<const char*, Members...>{type, members...};
    }
};
template <class T>
inline constexpr auto kFieldsOf = EcsFields(static_cast<const T*>(nullptr), ListFields{});

// The table ends with an empty entry so that a tag's table is not an empty array.
template <class T, size_t... I>
const ComponentInfo& DescribeFields(std::index_sequence<I...>) {
    static constexpr FieldInfo kFields[] = {
        FieldInfo{std::get<I + 1>(kFieldsOf<T>).name,
                  &WriteMember<T, std::get<I + 1>(kFieldsOf<T>).pointer>}...,
        FieldInfo{}};
    static constexpr ComponentInfo kInfo{std::get<0>(kFieldsOf<T>), kFields, sizeof...(I)};
    return kInfo;
}

template <class T>
const ComponentInfo& Describe() {
    static_assert(requires { EcsFields(static_cast<const T*>(nullptr), ListFields{}); },
                  "ECS_DESCRIBE(T) needs ECS_COMPONENT(T, fields...) after T's definition");
    constexpr size_t kCount = std::tuple_size_v<std::remove_const_t<decltype(kFieldsOf<T>)>> - 1;
    return DescribeFields<T>(std::make_index_sequence<kCount>{});
}

}  // namespace detail
}  // namespace ecs

// Defines the EcsDescribe that ECS_COMPONENT(type, ...) declared; in type's namespace.
#define ECS_DESCRIBE(type)                                 \
    const ::ecs::ComponentInfo& EcsDescribe(const type*) { \
        return ::ecs::detail::Describe<type>();            \
    }
