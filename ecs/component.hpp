#pragma once
// Registering components for world dumps, in two halves so that a component's header costs no
// JSON:
//   - the header lists the dumped fields, at namespace scope in the type's namespace, right after
//     the definition: ECS_COMPONENT(Type, Field1, Field2, ...), or ECS_COMPONENT(Tag) for tags:
//         struct Health { int MaxValue = 0; int CurrentValue = 0; };
//         ECS_COMPONENT(Health, MaxValue, CurrentValue)
//   - one .cpp file (one per subsystem) builds the writers from that list, in the same
//     namespace: ECS_DESCRIBE(Health). It includes ecs/describe.hpp and the converters its field
//     types need; ecs/describe.hpp says how field values are written.
// Pools of a registered type are named after it, and ecs/dump.hpp prints their fields in declared
// order. A registered type whose ECS_DESCRIBE is missing fails to link, naming
// EcsDescribe(const Type*); ECS_DESCRIBE of a type that was not registered fails to compile.
#include "ecs/fwd.hpp"

namespace ecs::detail {

// A dumped field as the header lists it: its name and the member pointer.
template <class M>
struct Member {
    const char* name;
    M pointer;
};
template <class M>
Member(const char*, M) -> Member<M>;

}  // namespace ecs::detail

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
#define ECS_DETAIL_MEMBER(type, field) \
    , ::ecs::detail::Member {          \
#field, &type::field           \
    }

// EcsDescribe is found by argument-dependent lookup (see Pool's constructor) and defined by
// ECS_DESCRIBE; EcsFields hands the type's name and its fields to `visit`, at compile time.
#define ECS_COMPONENT(type, ...)                                                       \
    const ::ecs::ComponentInfo& EcsDescribe(const type*);                              \
    template <class Visit>                                                             \
    [[maybe_unused]] constexpr auto EcsFields(const type*, Visit visit) {              \
        return visit(#type ECS_DETAIL_FOR_EACH(ECS_DETAIL_MEMBER, type, __VA_ARGS__)); \
    }
