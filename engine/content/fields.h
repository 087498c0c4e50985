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
#include <initializer_list>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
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

    // Tolerant reads (save files, which another version of the game may have written): a member
    // the record does not know is skipped, an asset id the content lacks or cannot load is a
    // warning and an empty reference, and a number outside what its field holds is clamped to
    // the field's range with a warning. Strict reads (content) refuse all three.
    virtual bool tolerant() const { return false; }
    // What a tolerant read mended on the way; each message names the member.
    virtual void warn(const std::string& message) { (void)message; }

    // The member being read below where(), "DeckPlayer[0].Health", kept by the readers.
    const std::string& member() const { return member_; }
    // where() and the member, the prefix of every message about a value.
    virtual std::string at() const {
        return member_.empty() ? where() : where() + ": field '" + member_ + "'";
    }
    // Names a member, or an entry of an array, for as long as it is being read.
    class Member {
    public:
        Member(LoadContext& ctx, const std::string& name) : ctx_(ctx), size_(ctx.member_.size()) {
            if (!ctx.member_.empty()) ctx.member_ += '.';
            ctx.member_ += name;
        }
        Member(LoadContext& ctx, size_t index) : ctx_(ctx), size_(ctx.member_.size()) {
            ctx.member_ += '[';
            ctx.member_ += std::to_string(index);
            ctx.member_ += ']';
        }
        ~Member() { ctx_.member_.resize(size_); }
        Member(const Member&) = delete;
        Member& operator=(const Member&) = delete;

    private:
        LoadContext& ctx_;
        size_t size_;
    };

private:
    std::string member_;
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
        // The member itself, for copies between records (CopyFields); null for shown values.
        std::type_index type = typeid(void);
        std::function<const void*(const R&)> address;
        std::function<void(R&, const void*)> assign;
    };

    template <class M>
    FieldList& operator()(const char* name, M R::*member) {
        fields_.push_back(Field{name,
                                [member](R& r, const Json& j, LoadContext& ctx) {
                                    FieldCodec<M>::Read(j, r.*member, ctx);
                                },
                                [member](const R& r) { return FieldCodec<M>::Write(r.*member); },
                                typeid(M),
                                [member](const R& r) -> const void* { return &(r.*member); },
                                [member](R& r, const void* from) {
                                    if constexpr (std::is_copy_assignable_v<M>)
                                        r.*member = *static_cast<const M*>(from);
                                }});
        return *this;
    }
    // A value that snapshots show but content never sets (a live handle, a derived figure).
    FieldList& shown(const char* name, std::function<Json(const R&)> write) {
        fields_.push_back(Field{name,
                                [name = std::string(name)](R&, const Json&, LoadContext& ctx) {
                                    throw ContentError(ctx.at() + ": '" + name +
                                                       "' is shown, never read");
                                },
                                std::move(write),
                                typeid(void),
                                nullptr,
                                nullptr});
        return *this;
    }
    const std::vector<Field>& fields() const { return fields_; }
    const Field* find(const std::string& name) const {
        for (auto& f : fields_)
            if (f.name == name) return &f;
        return nullptr;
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
    std::vector<Field> fields_;
};

// Sets the fields a JSON object names, leaves the others. An unknown member is a content error
// (skipped by tolerant reads and with `allowUnknown`).
template <class R>
void ReadFields(const Json& j, R& r, LoadContext& ctx, bool allowUnknown = false) {
    if (!j.is_object()) throw ContentError(ctx.at() + ": expected an object of fields");
    const auto& list = FieldList<R>::Get();
    for (auto it = j.begin(); it != j.end(); ++it) {
        const auto* field = list.find(it.key());
        if (!field) {
            if (allowUnknown || ctx.tolerant()) continue;
            throw ContentError(ctx.at() + ": unknown field '" + it.key() + "'");
        }
        LoadContext::Member m(ctx, it.key());
        try {
            field->read(r, it.value(), ctx);
        } catch (const ContentError&) {
            throw;
        } catch (const std::exception& e) {
            throw ContentError(ctx.at() + ": " + e.what());
        }
    }
}

template <class R>
Json WriteFields(const R& r) {
    Json j = Json::object();
    for (auto& f : FieldList<R>::Get().fields()) j[f.name] = f.write(r);
    return j;
}

// Copies every field of `from` that `to` has under the same name, except those in `skip`: the
// field lists decide what a card made from a catalogue entry, or shown on a card, carries. A
// field of the same name but another type is a programming error (std::logic_error).
template <class To, class From>
void CopyFields(const From& from, To& to, std::initializer_list<const char*> skip = {}) {
    const auto& source = FieldList<From>::Get();
    for (auto& t : FieldList<To>::Get().fields()) {
        if (!t.assign) continue;
        bool skipped = false;
        for (const char* s : skip) skipped = skipped || t.name == s;
        const auto* f = skipped ? nullptr : source.find(t.name);
        if (!f || !f->address) continue;
        if (f->type != t.type)
            throw std::logic_error("CopyFields: field '" + t.name +
                                   "' has different types in the two records; rename one or "
                                   "skip it");
        t.assign(to, f->address(from));
    }
}

// Resolves an asset id to the asset of type T (throws ContentError naming the id if missing).
template <class T>
T* ResolveAsset(Assets& assets, const std::string& id, const std::string& where);
// For tolerant reads: the asset, or null with a warning when the content lacks it or cannot
// load it.
template <class T>
T* ResolveAssetOrWarn(LoadContext& ctx, const std::string& id);

// An integer member in range for I; out of range: clamped with a warning (tolerant) or refused.
template <class I>
I ReadIntegerField(const Json& j, LoadContext& ctx) {
    if (!j.is_number_integer()) throw ContentError(ctx.at() + ": expected an integer");
    constexpr I lo = std::numeric_limits<I>::min(), hi = std::numeric_limits<I>::max();
    bool low = false, high = false;
    if (j.is_number_unsigned()) {
        const auto x = j.get<unsigned long long>();
        high = x > static_cast<unsigned long long>(hi);
        if (!high) return static_cast<I>(x);
    } else {
        const auto x = j.get<long long>();
        if constexpr (std::is_signed_v<I>)
            low = x < static_cast<long long>(lo);
        else
            low = x < 0;
        high = x > 0 && static_cast<unsigned long long>(x) > static_cast<unsigned long long>(hi);
        if (!low && !high) return static_cast<I>(x);
    }
    const I clamped = low ? lo : hi;
    if (!ctx.tolerant())
        throw ContentError(ctx.at() + ": " + j.dump() + " is out of range (" +
                           std::to_string(lo) + " to " + std::to_string(hi) + ")");
    ctx.warn(ctx.at() + ": " + j.dump() + " is out of range; read as " + std::to_string(clamped));
    return clamped;
}

// A number member; for a float, one past the float range is clamped (tolerant) or refused, so
// that what was read always writes back as a number (an infinity would be written as null).
template <class F>
F ReadNumberField(const Json& j, LoadContext& ctx) {
    if (!j.is_number()) throw ContentError(ctx.at() + ": expected a number");
    const double x = j.get<double>();
    if constexpr (std::is_same_v<F, float>) {
        constexpr double hi = std::numeric_limits<float>::max();
        if (!(x <= hi && x >= -hi)) {
            const float clamped = static_cast<float>(x > 0 ? hi : -hi);
            if (!ctx.tolerant())
                throw ContentError(ctx.at() + ": " + j.dump() + " is out of the float range");
            ctx.warn(ctx.at() + ": " + j.dump() + " is out of range; read as " +
                     Json(clamped).dump());
            return clamped;
        }
    }
    return static_cast<F>(x);
}

// ---- codecs ----

template <class T>
struct FieldCodec {
    static void Read(const Json& j, T& v, LoadContext& ctx) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean()) throw ContentError(ctx.at() + ": expected true or false");
            v = j.get<bool>();
        } else if constexpr (std::is_enum_v<T>) {
            v = static_cast<T>(ReadIntegerField<std::underlying_type_t<T>>(j, ctx));
        } else if constexpr (std::is_integral_v<T>) {
            v = ReadIntegerField<T>(j, ctx);
        } else if constexpr (std::is_floating_point_v<T>) {
            v = ReadNumberField<T>(j, ctx);
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!j.is_string()) throw ContentError(ctx.at() + ": expected a string");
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
            throw ContentError(ctx.at() + ": expected an array of " + std::to_string(N) +
                               " numbers");
        for (glm::length_t i = 0; i < N; ++i) {
            if (!j[i].is_number()) throw ContentError(ctx.at() + ": expected numbers");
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
        if (!j.is_array()) throw ContentError(ctx.at() + ": expected an array");
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            LoadContext::Member m(ctx, i);
            FieldCodec<T>::Read(j[i], v[i], ctx);
        }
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
            throw ContentError(ctx.at() + ": expected an array of " + std::to_string(N) +
                               " entries");
        for (size_t i = 0; i < N; ++i) {
            LoadContext::Member m(ctx, i);
            FieldCodec<T>::Read(j[i], v[i], ctx);
        }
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
            throw ContentError(ctx.at() + ": expected a reference string or null");
        const std::string s = j.get<std::string>();
        if constexpr (std::is_base_of_v<Asset, T>) {
            p = ctx.tolerant() ? ResolveAssetOrWarn<T>(ctx, s)
                               : ResolveAsset<T>(ctx.assets(), s, ctx.at());
        } else if constexpr (std::is_same_v<T, SceneObject>) {
            ctx.deferReference(s, [&p](SceneObject& o) { p = &o; });
        } else if constexpr (std::is_same_v<T, Transform>) {
            ctx.deferReference(s, [&p](SceneObject& o) { p = &o.transform(); });
        } else if constexpr (std::is_base_of_v<Component, T>) {
            std::string where = ctx.at();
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
