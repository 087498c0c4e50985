#pragma once
// Editor-set fields: how scripts, engine components and plain records name their fields so that
// content files can set them and the JSON serialiser can write them.
//
// A type takes part by declaring, in its class:
//     static void Fields(engine::FieldList<MyType>& f) { f("Cost", &MyType::Cost)("Name",
//     &MyType::Name); }
// Field kinds: bool, integers, floats, enums (their integer value), std::string, Vec2/3/4 and
// Color ([x, y, z, w] arrays), Quat (Euler degrees [x, y, z]), std::vector and std::array of
// any kind, nested records (types with Fields, as JSON objects), AnimationCurve, pointers to
// assets (the asset's id string), and pointers to scene objects, transforms or components
// (a path string "Parent/Child" inside the same scene or template; resolved once the whole
// tree exists). null or "" is an empty reference.
//
// A field list records, for each field, its name, where the member sits and a description of its
// kind (FieldType); reading and writing JSON happens in fields.cpp, so declaring fields costs a
// header no JSON. Reading needs engine/content/load_context.h, and code that handles the JSON
// values themselves includes <nlohmann/json.hpp>.
#include <array>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/fwd.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/content/asset.h"
#include "engine/scene/component.h"

namespace engine {

using Json = nlohmann::ordered_json;

class SceneObject;
class Transform;
class Assets;
class LoadContext;
class FieldListBase;

// A content error: names the file, the object and the field, and says what is wrong.
struct ContentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

template <class R>
class FieldList;

template <class T, class = void>
struct HasFields : std::false_type {};
template <class T>
struct HasFields<T, std::void_t<decltype(T::Fields(std::declval<FieldList<T>&>()))>>
    : std::true_type {};

// How one kind of value is read and written. Built once per value type (FieldTypeOf) and shared
// by every field of that type.
struct FieldType {
    enum class Kind : unsigned char {
        kBool,
        kInteger,      // `size` bytes, `isSigned`; `isEnum` writes it as a signed number
        kNumber,       // float (`size` 4) or double (8)
        kString,       // std::string
        kVector,       // std::vector of `element`
        kArray,        // `count` elements of `element`, `stride` bytes apart
        kRecord,       // a type with Fields, as a JSON object
        kAsset,        // T* to an asset of type `target`, by id
        kSceneObject,  // SceneObject*, by path
        kTransform,    // Transform*, by path
        kComponent,    // T* to a component, by path
        kCustom,       // `read` and `write` do it all
    };
    Kind kind = Kind::kCustom;
    unsigned char size = 0;
    bool isSigned = false;
    bool isEnum = false;
    const FieldType* element = nullptr;
    size_t count = 0;
    size_t stride = 0;
    // kVector: the length, clear-and-resize to n value-initialised entries, the i-th entry.
    size_t (*length)(const void* value) = nullptr;
    void (*resize)(void* value, size_t n) = nullptr;
    void* (*at)(void* value, size_t i) = nullptr;
    // kRecord
    const FieldListBase& (*fields)() = nullptr;
    // kAsset, kComponent: stores the target in the pointer at `slot` (an Asset* or Component*)
    // and says whether it is of the field's type; `get` reads the pointer back as an Asset* or
    // Component*; `matches` tells a component of the field's type.
    const std::type_info* target = nullptr;
    bool (*set)(void* slot, void* targetObject) = nullptr;
    const void* (*get)(const void* slot) = nullptr;
    bool (*matches)(const Component& c) = nullptr;
    // kCustom
    void (*read)(const Json& j, void* value, LoadContext& ctx) = nullptr;
    void (*write)(const void* value, Json& out) = nullptr;
};

// The FieldType of a member type. Specialised (declared here or next to the type, defined in a
// .cpp file) for the vectors, the quaternion, AnimationCurve and other types with their own JSON.
template <class T>
const FieldType& FieldTypeOf();

template <>
const FieldType& FieldTypeOf<bool>();
template <>
const FieldType& FieldTypeOf<std::string>();
template <>
const FieldType& FieldTypeOf<glm::vec2>();
template <>
const FieldType& FieldTypeOf<glm::vec3>();
template <>
const FieldType& FieldTypeOf<glm::vec4>();
template <>
const FieldType& FieldTypeOf<glm::quat>();

// The shared descriptions of integers and numbers (fields.cpp).
const FieldType& IntegerFieldType(size_t size, bool isSigned, bool isEnum);
const FieldType& NumberFieldType(size_t size);

class FieldListBase {
public:
    struct Field {
        std::string name;
        const FieldType* type = nullptr;            // null for shown values
        const std::type_info* valueType = nullptr;  // the member's type; null for shown values
        // The member of a record (null for shown values), and a copy between two of them.
        void* (*address)(void* record, const Field& field) = nullptr;
        void (*assign)(void* to, const void* from) = nullptr;
        // Shown values: writes the value of a record.
        void (*show)(const void* record, const Field& field, Json& out) = nullptr;
        // The member pointer (or the function of a shown value), kept as its bytes.
        alignas(void*) unsigned char member[2 * sizeof(void*)] = {};
    };

    const std::vector<Field>& fields() const { return fields_; }
    const Field* find(const std::string& name) const {
        for (auto& f : fields_)
            if (f.name == name) return &f;
        return nullptr;
    }

protected:
    std::vector<Field> fields_;
};

template <class R>
class FieldList : public FieldListBase {
public:
    template <class M>
    FieldList& operator()(const char* name, M R::*member) {
        static_assert(sizeof member <= sizeof(Field::member), "member pointer too large");
        Field f;
        f.name = name;
        f.type = &FieldTypeOf<M>();
        f.valueType = &typeid(M);
        f.address = &MemberAt<M>;
        f.assign = &Assign<M>;
        std::memcpy(f.member, &member, sizeof member);
        fields_.push_back(std::move(f));
        return *this;
    }
    // A value that snapshots show but content never sets (a live handle, a derived figure).
    FieldList& shown(const char* name, Json (*write)(const R&)) {
        static_assert(sizeof write <= sizeof(Field::member), "function pointer too large");
        Field f;
        f.name = name;
        f.show = &Show;
        std::memcpy(f.member, &write, sizeof write);
        fields_.push_back(std::move(f));
        return *this;
    }

    static const FieldList& Get() {
        static const FieldList list = [] {
            FieldList l;
            R::Fields(l);
            return l;
        }();
        return list;
    }

private:
    template <class M>
    static void* MemberAt(void* record, const Field& field) {
        M R::*member;
        std::memcpy(&member, field.member, sizeof member);
        return &(static_cast<R*>(record)->*member);
    }
    template <class M>
    static void Assign(void* to, const void* from) {
        if constexpr (std::is_copy_assignable_v<M>)
            *static_cast<M*>(to) = *static_cast<const M*>(from);
    }
    // Instantiated only where shown() is called, which has the JSON library.
    static void Show(const void* record, const Field& field, Json& out) {
        Json (*write)(const R&);
        std::memcpy(&write, field.member, sizeof write);
        out = write(*static_cast<const R*>(record));
    }
};

// ---- reading and writing (fields.cpp) ----

namespace detail {
// Json, as a type that depends on T: a template that returns it by value is then checked only
// where it is used, by code that has the JSON library.
template <class T>
struct DependentJson {
    using type = Json;
};
template <class T>
using JsonFor = typename DependentJson<T>::type;
}  // namespace detail

// Sets the fields a JSON object names, leaves the others. An unknown member is a content error
// (skipped by tolerant reads and with `allowUnknown`).
void ReadRecord(const Json& j, void* record, const FieldListBase& fields, LoadContext& ctx,
                bool allowUnknown = false);
Json WriteRecord(const void* record, const FieldListBase& fields);
// One value of a kind.
void ReadValue(const FieldType& type, const Json& j, void* value, LoadContext& ctx);
Json WriteValue(const FieldType& type, const void* value);
// See CopyFields.
void CopyRecord(const void* from, const FieldListBase& fromFields, void* to,
                const FieldListBase& toFields, std::initializer_list<const char*> skip);

template <class R>
void ReadFields(const Json& j, R& r, LoadContext& ctx, bool allowUnknown = false) {
    ReadRecord(j, &r, FieldList<R>::Get(), ctx, allowUnknown);
}

template <class R>
detail::JsonFor<R> WriteFields(const R& r) {
    return WriteRecord(&r, FieldList<R>::Get());
}

// Copies every field of `from` that `to` has under the same name, except those in `skip`: the
// field lists decide what a card made from a catalogue entry, or shown on a card, carries. A
// field of the same name but another type is a programming error (std::logic_error).
template <class To, class From>
void CopyFields(const From& from, To& to, std::initializer_list<const char*> skip = {}) {
    CopyRecord(&from, FieldList<From>::Get(), &to, FieldList<To>::Get(), skip);
}

// One value, for readers of hand-laid-out files (a transform's "position").
template <class T>
struct FieldCodec {
    static void Read(const Json& j, T& v, LoadContext& ctx) {
        ReadValue(FieldTypeOf<T>(), j, &v, ctx);
    }
    static detail::JsonFor<T> Write(const T& v) { return WriteValue(FieldTypeOf<T>(), &v); }
};

// A kCustom FieldType from FieldCodec<T>'s Read and Write; for the .cpp file that defines a
// FieldTypeOf specialisation (it needs the JSON library).
template <class T>
FieldType CustomFieldType() {
    FieldType t;
    t.kind = FieldType::Kind::kCustom;
    t.read = [](const Json& j, void* v, LoadContext& ctx) {
        FieldCodec<T>::Read(j, *static_cast<T*>(v), ctx);
    };
    t.write = [](const void* v, Json& out) {
        out = FieldCodec<T>::Write(*static_cast<const T*>(v));
    };
    return t;
}

// ---- the generic kinds ----

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsArray : std::false_type {};
template <class T, size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};
template <class T>
struct AlwaysFalse : std::false_type {};
}  // namespace detail

template <class T>
const FieldType& FieldTypeOf() {
    if constexpr (std::is_enum_v<T>) {
        using U = std::underlying_type_t<T>;
        static const FieldType& t = IntegerFieldType(sizeof(U), std::is_signed_v<U>, true);
        return t;
    } else if constexpr (std::is_integral_v<T>) {
        static const FieldType& t = IntegerFieldType(sizeof(T), std::is_signed_v<T>, false);
        return t;
    } else if constexpr (std::is_floating_point_v<T>) {
        static const FieldType& t = NumberFieldType(sizeof(T));
        return t;
    } else if constexpr (detail::IsVector<T>::value) {
        using E = typename T::value_type;
        static_assert(!std::is_same_v<E, bool>, "std::vector<bool> has proxy elements; use bytes");
        static const FieldType t = [] {
            FieldType v;
            v.kind = FieldType::Kind::kVector;
            v.element = &FieldTypeOf<E>();
            v.length = [](const void* p) { return static_cast<const T*>(p)->size(); };
            v.resize = [](void* p, size_t n) {
                auto& vec = *static_cast<T*>(p);
                vec.clear();
                vec.resize(n);
            };
            v.at = [](void* p, size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
            return v;
        }();
        return t;
    } else if constexpr (detail::IsArray<T>::value) {
        using E = typename T::value_type;
        static const FieldType t = [] {
            FieldType v;
            v.kind = FieldType::Kind::kArray;
            v.element = &FieldTypeOf<E>();
            v.count = std::tuple_size_v<T>;
            v.stride = sizeof(E);
            return v;
        }();
        return t;
    } else if constexpr (HasFields<T>::value) {
        static const FieldType t = [] {
            FieldType v;
            v.kind = FieldType::Kind::kRecord;
            v.fields = []() -> const FieldListBase& { return FieldList<T>::Get(); };
            return v;
        }();
        return t;
    } else if constexpr (std::is_pointer_v<T>) {
        using P = std::remove_pointer_t<T>;
        // Objects and transforms first: they are only declared here.
        static const FieldType t = [] {
            FieldType v;
            if constexpr (std::is_same_v<P, SceneObject>) {
                v.kind = FieldType::Kind::kSceneObject;
            } else if constexpr (std::is_same_v<P, Transform>) {
                v.kind = FieldType::Kind::kTransform;
            } else if constexpr (std::is_base_of_v<Asset, P>) {
                v.kind = FieldType::Kind::kAsset;
                v.target = &typeid(P);
                v.set = [](void* slot, void* target) {
                    P* p = dynamic_cast<P*>(static_cast<Asset*>(target));
                    *static_cast<P**>(slot) = p;
                    return p != nullptr;
                };
                v.get = [](const void* slot) -> const void* {
                    return static_cast<const Asset*>(*static_cast<P* const*>(slot));
                };
            } else if constexpr (std::is_base_of_v<Component, P>) {
                v.kind = FieldType::Kind::kComponent;
                v.target = &typeid(P);
                v.set = [](void* slot, void* target) {
                    P* p = dynamic_cast<P*>(static_cast<Component*>(target));
                    *static_cast<P**>(slot) = p;
                    return p != nullptr;
                };
                v.get = [](const void* slot) -> const void* {
                    return static_cast<const Component*>(*static_cast<P* const*>(slot));
                };
                v.matches = [](const Component& c) {
                    return dynamic_cast<const P*>(&c) != nullptr;
                };
            } else {
                static_assert(detail::AlwaysFalse<T>::value,
                              "pointer fields name assets, objects, transforms or components");
            }
            return v;
        }();
        return t;
    } else {
        static_assert(detail::AlwaysFalse<T>::value, "no FieldType for this field type");
    }
}

}  // namespace engine
