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
#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/asset.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace engine {

using Json = nlohmann::ordered_json;

class SceneObject;
class Transform;
class Assets;

// A content error: names the file, the object and the field, and says what is wrong.
struct ContentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What field readers need while a file is being turned into objects.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual Assets& assets() = 0;
    // Where we are, for messages: "scene Level_01: object 'Board': BaseTagMB.SpawnPoint".
    virtual std::string where() const = 0;
    // Queues a reference to be resolved once the tree exists; `set` receives the object the
    // path names (never null: an unknown path is reported as a content error).
    virtual void deferReference(const std::string& path, std::function<void(SceneObject&)> set) = 0;
};

template <class T>
struct FieldCodec;

template <class T, class = void>
struct HasFields : std::false_type {};

template <class R>
class FieldList;

template <class T>
struct HasFields<T, std::void_t<decltype(T::Fields(std::declval<FieldList<T>&>()))>>
    : std::true_type {};

template <class R>
class FieldList {
public:
    struct Field {
        std::string name;
        std::function<void(R&, const Json&, LoadContext&)> read;
        std::function<Json(const R&)> write;
    };

    template <class M>
    FieldList& operator()(const char* name, M R::*member) {
        fields_.push_back(Field{name,
                                [member](R& r, const Json& j, LoadContext& ctx) {
                                    FieldCodec<M>::Read(j, r.*member, ctx);
                                },
                                [member](const R& r) { return FieldCodec<M>::Write(r.*member); }});
        return *this;
    }
    const std::vector<Field>& fields() const { return fields_; }

    static const FieldList& Get() {
        static const FieldList list = [] {
            FieldList l;
            R::Fields(l);
            return l;
        }();
        return list;
    }

private:
    std::vector<Field> fields_;
};

// Sets the fields a JSON object names, leaves the others; an unknown member is a content error.
template <class R>
void ReadFields(const Json& j, R& r, LoadContext& ctx, bool allowUnknown = false) {
    if (!j.is_object()) throw ContentError(ctx.where() + ": expected an object of fields");
    const auto& list = FieldList<R>::Get();
    for (auto it = j.begin(); it != j.end(); ++it) {
        const auto* field = [&]() -> const typename FieldList<R>::Field* {
            for (auto& f : list.fields())
                if (f.name == it.key()) return &f;
            return nullptr;
        }();
        if (!field) {
            if (allowUnknown) continue;
            throw ContentError(ctx.where() + ": unknown field '" + it.key() + "'");
        }
        try {
            field->read(r, it.value(), ctx);
        } catch (const ContentError&) {
            throw;
        } catch (const std::exception& e) {
            throw ContentError(ctx.where() + ": field '" + it.key() + "': " + e.what());
        }
    }
}

template <class R>
Json WriteFields(const R& r) {
    Json j = Json::object();
    for (auto& f : FieldList<R>::Get().fields()) j[f.name] = f.write(r);
    return j;
}

// Resolves an asset id to the asset of type T (throws ContentError naming the id if missing).
template <class T>
T* ResolveAsset(Assets& assets, const std::string& id, const std::string& where);

// ---- codecs ----

template <class T>
struct FieldCodec {
    static void Read(const Json& j, T& v, LoadContext& ctx) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean()) throw ContentError(ctx.where() + ": expected true or false");
            v = j.get<bool>();
        } else if constexpr (std::is_enum_v<T>) {
            if (!j.is_number_integer()) throw ContentError(ctx.where() + ": expected an integer");
            v = static_cast<T>(j.get<long long>());
        } else if constexpr (std::is_integral_v<T>) {
            if (!j.is_number_integer()) throw ContentError(ctx.where() + ": expected an integer");
            v = j.get<T>();
        } else if constexpr (std::is_floating_point_v<T>) {
            if (!j.is_number()) throw ContentError(ctx.where() + ": expected a number");
            v = j.get<T>();
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!j.is_string()) throw ContentError(ctx.where() + ": expected a string");
            v = j.get<std::string>();
        } else if constexpr (HasFields<T>::value) {
            ReadFields(j, v, ctx);
        } else {
            static_assert(sizeof(T) == 0, "no FieldCodec for this field type");
        }
    }
    static Json Write(const T& v) {
        if constexpr (std::is_enum_v<T>) {
            return static_cast<long long>(v);
        } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
            return v;
        } else if constexpr (HasFields<T>::value) {
            return WriteFields(v);
        } else {
            static_assert(sizeof(T) == 0, "no FieldCodec for this field type");
        }
    }
};

template <glm::length_t N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static void Read(const Json& j, V& v, LoadContext& ctx) {
        if (!j.is_array() || j.size() != N)
            throw ContentError(ctx.where() + ": expected an array of " + std::to_string(N) +
                               " numbers");
        for (glm::length_t i = 0; i < N; ++i) {
            if (!j[i].is_number()) throw ContentError(ctx.where() + ": expected numbers");
            v[i] = j[i].get<float>();
        }
    }
    static Json Write(const V& v) {
        Json a = Json::array();
        for (glm::length_t i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
};

template <>
struct FieldCodec<Quat> {
    static void Read(const Json& j, Quat& q, LoadContext& ctx) {
        Vec3 e;
        FieldCodec<Vec3>::Read(j, e, ctx);
        q = QuatFromEuler(e);
    }
    static Json Write(const Quat& q) { return FieldCodec<Vec3>::Write(EulerFromQuat(q)); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) throw ContentError(ctx.where() + ": expected an array");
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) FieldCodec<T>::Read(j[i], v[i], ctx);
    }
    static Json Write(const std::vector<T>& v) {
        Json a = Json::array();
        for (auto& x : v) a.push_back(FieldCodec<T>::Write(x));
        return a;
    }
};

// std::vector<bool> has proxy elements; content never uses it.
template <>
struct FieldCodec<std::vector<bool>>;

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
    static void Read(const Json& j, std::array<T, N>& v, LoadContext& ctx) {
        if (!j.is_array() || j.size() != N)
            throw ContentError(ctx.where() + ": expected an array of " + std::to_string(N) +
                               " entries");
        for (size_t i = 0; i < N; ++i) FieldCodec<T>::Read(j[i], v[i], ctx);
    }
    static Json Write(const std::array<T, N>& v) {
        Json a = Json::array();
        for (auto& x : v) a.push_back(FieldCodec<T>::Write(x));
        return a;
    }
};

// Pointers: assets by id, scene objects / transforms / components by path.
template <class T>
struct FieldCodec<T*> {
    static void Read(const Json& j, T*& p, LoadContext& ctx) {
        p = nullptr;
        if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return;
        if (!j.is_string())
            throw ContentError(ctx.where() + ": expected a reference string or null");
        const std::string s = j.get<std::string>();
        if constexpr (std::is_base_of_v<Asset, T>) {
            p = ResolveAsset<T>(ctx.assets(), s, ctx.where());
        } else if constexpr (std::is_same_v<T, SceneObject>) {
            ctx.deferReference(s, [&p](SceneObject& o) { p = &o; });
        } else if constexpr (std::is_same_v<T, Transform>) {
            ctx.deferReference(s, [&p](SceneObject& o) { p = &o.transform(); });
        } else if constexpr (std::is_base_of_v<Component, T>) {
            std::string where = ctx.where();
            ctx.deferReference(s, [&p, where, s](SceneObject& o) {
                p = o.getComponent<T>();
                if (!p)
                    throw ContentError(where + ": object '" + s +
                                       "' has no component of the field's type");
            });
        } else {
            static_assert(sizeof(T) == 0,
                          "pointer fields name assets, objects, transforms or components");
        }
    }
    static Json Write(T* const& p) {
        if (!p) return nullptr;
        if constexpr (std::is_base_of_v<Asset, T>) {
            return p->id();
        } else if constexpr (std::is_same_v<T, SceneObject>) {
            return p->name();
        } else {
            return p->object().name();
        }
    }
};

}  // namespace engine
