/*
 * Converts between JSON and C++ members through the type-erased descriptions in FieldType.
 * ReadRecord looks up a JSON member in the field list, gets the address of the matching C++ member
 * and hands both to ReadValue, which switches on the kind and recurses for vectors, arrays and
 * nested records; WriteRecord and WriteValue mirror that path. Values travel as void*, so a
 * description and an address must belong together. References to scene objects, transforms and
 * components are nulled during the read and filled in later by callbacks given to the context, so
 * a record must stay at its address until those have run.
 */
#include "engine/content/fields.h"

#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/assets.h"
#include "engine/content/load_context.h"
#include "engine/core/math.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace engine {

namespace {

// An integer member in range for I; out of range: clamped with a warning (tolerant) or refused.
template <class I>
I ReadIntegerField(const Json& j, LoadContext& ctx) {
    // A number written with a fraction, such as 1.0, is a floating-point value to the JSON library
    // and is refused here, in tolerant reads too.
    if (!j.is_number_integer()) throw ContentError(ctx.at() + ": expected an integer");
    constexpr I lo = std::numeric_limits<I>::min(), hi = std::numeric_limits<I>::max();
    bool low = false, high = false;
    // The JSON parser stores non-negative integers as unsigned and negative ones as signed, so a
    // value above the signed 64-bit range arrives here intact. For a uint8_t, 300 sets high and is
    // clamped to 255, while -5 takes the other branch, sets low and is clamped to 0.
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
        // The x > 0 test has to come first: -1 cast to unsigned long long is the largest value of
        // that type and would count as too high. A positive number can reach this branch when the
        // Json was built in code from a signed integer.
        high = x > 0 && static_cast<unsigned long long>(x) > static_cast<unsigned long long>(hi);
        if (!low && !high) return static_cast<I>(x);
    }
    const I clamped = low ? lo : hi;
    if (!ctx.tolerant())
        throw ContentError(ctx.at() + ": " + j.dump() + " is out of range (" + std::to_string(lo) +
                           " to " + std::to_string(hi) + ")");
    ctx.warn(ctx.at() + ": " + j.dump() + " is out of range; read as " + std::to_string(clamped));
    return clamped;
}

// The member is assigned after ReadIntegerField has returned, so a refused value leaves it
// unchanged.
template <class I>
void ReadInteger(const Json& j, void* value, LoadContext& ctx) {
    *static_cast<I*>(value) = ReadIntegerField<I>(j, ctx);
}

template <class I>
Json WriteInteger(const void* value, bool isEnum) {
    const I v = *static_cast<const I*>(value);
    // Stores an enum as a signed JSON integer whatever its underlying type is. An enum over
    // uint8_t with the value 3 would otherwise become an unsigned JSON integer; the text is "3" in
    // both cases.
    if (isEnum) return static_cast<long long>(v);
    return v;
}

// A number member; for a float, one past the float range is clamped (tolerant) or refused, so
// that what was read always writes back as a number (an infinity would be written as null).
template <class F>
F ReadNumberField(const Json& j, LoadContext& ctx) {
    if (!j.is_number()) throw ContentError(ctx.at() + ": expected a number");
    const double x = j.get<double>();
    if constexpr (std::is_same_v<F, float>) {
        constexpr double hi = std::numeric_limits<float>::max();
        // Compared as doubles, before the narrowing cast. A value of 1e39 lies above the float
        // maximum of about 3.4e38 and is clamped to it in a tolerant read. The negated form also
        // sends NaN into this branch, since comparisons with NaN are false.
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

FieldType MakeInteger(size_t size, bool isSigned, bool isEnum) {
    FieldType t;
    t.kind = FieldType::Kind::kInteger;
    t.size = static_cast<unsigned char>(size);
    t.isSigned = isSigned;
    t.isEnum = isEnum;
    return t;
}

// The size matters for kNumber, where it tells float from double. The function pointers stay null,
// so this suits kinds that ReadValue and WriteValue handle without them.
FieldType MakeKind(FieldType::Kind kind, size_t size = 0) {
    FieldType t;
    t.kind = kind;
    t.size = static_cast<unsigned char>(size);
    return t;
}

template <glm::length_t N>
struct VecCodec {
    using V = glm::vec<N, float, glm::defaultp>;
    // Components are stored as they are checked: if the third entry is not a number, the first two
    // have already been overwritten when the error is thrown.
    static void Read(const Json& j, void* value, LoadContext& ctx) {
        V& v = *static_cast<V*>(value);
        if (!j.is_array() || j.size() != N)
            throw ContentError(ctx.at() + ": expected an array of " + std::to_string(N) +
                               " numbers");
        for (glm::length_t i = 0; i < N; ++i) {
            if (!j[i].is_number()) throw ContentError(ctx.at() + ": expected numbers");
            v[i] = j[i].get<float>();
        }
    }
    static void Write(const void* value, Json& out) {
        const V& v = *static_cast<const V*>(value);
        out = Json::array();
        for (glm::length_t i = 0; i < N; ++i) out.push_back(v[i]);
    }
    static FieldType Type() {
        FieldType t;
        t.kind = FieldType::Kind::kCustom;
        t.read = &Read;
        t.write = &Write;
        return t;
    }
};

// The first component of an object that a component field's type accepts.
Component* FindComponent(SceneObject& o, bool (*matches)(const Component&)) {
    for (auto& c : o.components())
        if (matches(*c)) return c.get();
    return nullptr;
}

// A strict read turns a failure into a ContentError that starts with the field's position; a
// tolerant one warns and leaves the reference empty. The caller, ReadPointer, has already cleared
// the slot.
void ReadAsset(const FieldType& type, const std::string& id, void* slot, LoadContext& ctx) {
    Assets& assets = ctx.assets();
    auto load = [&] {
        Asset* a = assets.getOfType(*type.target, id);
        // set casts to the field's pointer type and stores the result, so on a mismatch it has
        // written null before it returns false.
        if (!type.set(slot, a))
            throw ContentError("content: asset '" + id + "' is not of the expected kind");
    };
    if (!ctx.tolerant()) {
        const std::string where = ctx.at();
        try {
            // Thrown inside the try so that a missing asset goes through the same handler as a
            // failed load and gets the position and id in front of its message.
            if (!assets.existsOfType(*type.target, id)) throw ContentError("no such asset");
            load();
        } catch (const ContentError& e) {
            type.set(slot, nullptr);
            throw ContentError(where + ": asset '" + id + "': " + e.what());
        }
        return;
    }
    // Tolerant reads: the asset, or an empty reference with a warning when the content lacks it
    // or cannot load it.
    if (!assets.existsOfType(*type.target, id)) {
        ctx.warn(ctx.at() + ": asset '" + id +
                 "' is not in the content any more; the reference is left empty");
        return;
    }
    try {
        // An exception other than ContentError is not turned into a warning here; it passes up to
        // ReadRecord, which rethrows it as a ContentError even in a tolerant read.
        load();
    } catch (const ContentError& e) {
        type.set(slot, nullptr);
        ctx.warn(ctx.at() + ": asset '" + id + "' cannot be loaded (" + e.what() +
                 "); the reference is left empty");
    }
}

// Pointers: assets by id, scene objects / transforms / components by path.
void ReadPointer(const FieldType& type, const Json& j, void* slot, LoadContext& ctx) {
    // Descriptions of these two kinds carry no set function, so the slot is written directly.
    // Assets and components go through set, because the field's pointer type may need an address
    // adjustment from the base class. Clearing comes before the checks, so null, an empty string
    // or a value of the wrong type leaves no old reference behind.
    if (type.kind == FieldType::Kind::kSceneObject || type.kind == FieldType::Kind::kTransform) {
        *static_cast<void**>(slot) = nullptr;
    } else {
        type.set(slot, nullptr);
    }
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return;
    if (!j.is_string()) throw ContentError(ctx.at() + ": expected a reference string or null");
    const std::string s = j.get<std::string>();
    switch (type.kind) {
        case FieldType::Kind::kAsset:
            ReadAsset(type, s, slot, ctx);
            break;
        case FieldType::Kind::kSceneObject: {
            auto* p = static_cast<SceneObject**>(slot);
            // The callback holds the address of the slot, not of a copy, so moving or destroying
            // the record before the reference is resolved would make it write to the wrong place.
            ctx.deferReference(s, [p](SceneObject& o) { *p = &o; });
            break;
        }
        case FieldType::Kind::kTransform: {
            auto* p = static_cast<Transform**>(slot);
            ctx.deferReference(s, [p](SceneObject& o) { *p = &o.transform(); });
            break;
        }
        default: {
            // Taken now and copied into the callback, because the context's path names this field
            // just while the field is being read. The type can be captured by pointer, since the
            // descriptions are static objects.
            std::string where = ctx.at();
            const FieldType* t = &type;
            ctx.deferReference(s, [slot, t, where, s](SceneObject& o) {
                Component* c = FindComponent(o, t->matches);
                if (!c || !t->set(slot, c))
                    throw ContentError(where + ": object '" + s +
                                       "' has no component of the field's type");
            });
            break;
        }
    }
}

Json WritePointer(const FieldType& type, const void* slot) {
    switch (type.kind) {
        case FieldType::Kind::kAsset: {
            // get converts the stored pointer to Asset* before it becomes void*, which is what
            // makes this cast back valid; the default case relies on the same for Component*. A
            // null pointer is written as null, which ReadPointer takes as an empty reference.
            const auto* a = static_cast<const Asset*>(type.get(slot));
            return a ? Json(a->id()) : Json(nullptr);
        }
        case FieldType::Kind::kSceneObject: {
            const SceneObject* o = *static_cast<SceneObject* const*>(slot);
            return o ? Json(o->name()) : Json(nullptr);
        }
        case FieldType::Kind::kTransform: {
            const Transform* t = *static_cast<Transform* const*>(slot);
            return t ? Json(t->object().name()) : Json(nullptr);
        }
        default: {
            const auto* c = static_cast<const Component*>(type.get(slot));
            return c ? Json(c->object().name()) : Json(nullptr);
        }
    }
}

}  // namespace

template <>
const FieldType& FieldTypeOf<bool>() {
    // Built at first use, so a field list created during another file's static initialisation
    // still gets a finished description, and fields can keep its address. The specialisations
    // below work the same way.
    static const FieldType t = MakeKind(FieldType::Kind::kBool);
    return t;
}
template <>
const FieldType& FieldTypeOf<std::string>() {
    static const FieldType t = MakeKind(FieldType::Kind::kString);
    return t;
}
template <>
const FieldType& FieldTypeOf<glm::vec2>() {
    static const FieldType t = VecCodec<2>::Type();
    return t;
}
template <>
const FieldType& FieldTypeOf<glm::vec3>() {
    static const FieldType t = VecCodec<3>::Type();
    return t;
}
template <>
const FieldType& FieldTypeOf<glm::vec4>() {
    static const FieldType t = VecCodec<4>::Type();
    return t;
}
template <>
const FieldType& FieldTypeOf<glm::quat>() {
    static const FieldType t = [] {
        FieldType q;
        q.kind = FieldType::Kind::kCustom;
        // The Euler angles are read completely before the quaternion is assigned, so malformed
        // input leaves the old rotation in place.
        q.read = [](const Json& j, void* value, LoadContext& ctx) {
            Vec3 e;
            VecCodec<3>::Read(j, &e, ctx);
            *static_cast<Quat*>(value) = QuatFromEuler(e);
        };
        q.write = [](const void* value, Json& out) {
            // Several sets of Euler angles describe the same rotation, so the numbers written may
            // differ from those that were read.
            const Vec3 e = EulerFromQuat(*static_cast<const Quat*>(value));
            VecCodec<3>::Write(&e, out);
        };
        return q;
    }();
    return t;
}

// Types of equal size and signedness share a description, so it does not identify the C++ type:
// long and long long give the same one where both have 8 bytes. CopyRecord therefore compares
// valueType instead.
const FieldType& IntegerFieldType(size_t size, bool isSigned, bool isEnum) {
    // [size 1, 2, 4, 8][signed][enum]
    static const FieldType types[4][2][2] = {
        {{MakeInteger(1, false, false), MakeInteger(1, false, true)},
         {MakeInteger(1, true, false), MakeInteger(1, true, true)}},
        {{MakeInteger(2, false, false), MakeInteger(2, false, true)},
         {MakeInteger(2, true, false), MakeInteger(2, true, true)}},
        {{MakeInteger(4, false, false), MakeInteger(4, false, true)},
         {MakeInteger(4, true, false), MakeInteger(4, true, true)}},
        {{MakeInteger(8, false, false), MakeInteger(8, false, true)},
         {MakeInteger(8, true, false), MakeInteger(8, true, true)}},
    };
    // An enum over int32_t asks for size 4, signed and enum, and gets types[2][1][1]. A size other
    // than 1, 2 or 4 is taken as 8.
    const int index = size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3;
    return types[index][isSigned ? 1 : 0][isEnum ? 1 : 0];
}

const FieldType& NumberFieldType(size_t size) {
    static const FieldType f = MakeKind(FieldType::Kind::kNumber, 4);
    static const FieldType d = MakeKind(FieldType::Kind::kNumber, 8);
    return size == 4 ? f : d;
}

// Expects value to point at a live object of exactly the type described; the casts below check
// nothing. A read that throws may leave a container or record partly filled.
void ReadValue(const FieldType& type, const Json& j, void* value, LoadContext& ctx) {
    using Kind = FieldType::Kind;
    switch (type.kind) {
        case Kind::kBool:
            if (!j.is_boolean()) throw ContentError(ctx.at() + ": expected true or false");
            *static_cast<bool*>(value) = j.get<bool>();
            return;
        case Kind::kInteger:
            // Size and signedness fold into one number: int16_t gives 2 * 2 + 1 = 5, uint64_t
            // gives 8 * 2 = 16, and int64_t gives 17, which the default handles. isEnum plays no
            // part, so an enum accepts a number in range of its underlying type even if no
            // enumerator has it.
            switch (type.size * 2 + (type.isSigned ? 1 : 0)) {
                case 2:
                    return ReadInteger<uint8_t>(j, value, ctx);
                case 3:
                    return ReadInteger<int8_t>(j, value, ctx);
                case 4:
                    return ReadInteger<uint16_t>(j, value, ctx);
                case 5:
                    return ReadInteger<int16_t>(j, value, ctx);
                case 8:
                    return ReadInteger<uint32_t>(j, value, ctx);
                case 9:
                    return ReadInteger<int32_t>(j, value, ctx);
                case 16:
                    return ReadInteger<uint64_t>(j, value, ctx);
                default:
                    return ReadInteger<int64_t>(j, value, ctx);
            }
        case Kind::kNumber:
            if (type.size == 4) {
                *static_cast<float*>(value) = ReadNumberField<float>(j, ctx);
            } else {
                *static_cast<double*>(value) = ReadNumberField<double>(j, ctx);
            }
            return;
        case Kind::kString:
            if (!j.is_string()) throw ContentError(ctx.at() + ": expected a string");
            *static_cast<std::string*>(value) = j.get<std::string>();
            return;
        case Kind::kVector: {
            if (!j.is_array()) throw ContentError(ctx.at() + ": expected an array");
            // The old entries are dropped first, so a record entry starts from its defaults and
            // members absent from the JSON do not keep earlier values. Sizing the vector before
            // the loop also fixes the entries' addresses, which deferred references hold; growing
            // it entry by entry could move them.
            type.resize(value, j.size());
            for (size_t i = 0; i < j.size(); ++i) {
                LoadContext::Member m(ctx, i);
                ReadValue(*type.element, j[i], type.at(value, i), ctx);
            }
            return;
        }
        case Kind::kArray: {
            // The length must match exactly. Unlike a vector, an array is not reset, so a record
            // entry keeps its current value for members that its JSON object leaves out.
            if (!j.is_array() || j.size() != type.count)
                throw ContentError(ctx.at() + ": expected an array of " +
                                   std::to_string(type.count) + " entries");
            for (size_t i = 0; i < type.count; ++i) {
                LoadContext::Member m(ctx, i);
                // For std::array<int32_t, 3> the stride is 4, so entry 2 is read into the bytes
                // starting at 8.
                ReadValue(*type.element, j[i], static_cast<char*>(value) + i * type.stride, ctx);
            }
            return;
        }
        case Kind::kRecord:
            // The list is fetched through a function when it is needed, so a record can hold a
            // vector of its own type without asking for its list while that is still being built.
            // allowUnknown is not passed on: in a strict read, unknown names in a nested record
            // are refused even if the outer call allowed them.
            ReadRecord(j, value, type.fields(), ctx);
            return;
        case Kind::kAsset:
        case Kind::kSceneObject:
        case Kind::kTransform:
        case Kind::kComponent:
            ReadPointer(type, j, value, ctx);
            return;
        case Kind::kCustom:
            type.read(j, value, ctx);
            return;
    }
}

Json WriteValue(const FieldType& type, const void* value) {
    using Kind = FieldType::Kind;
    switch (type.kind) {
        case Kind::kBool:
            return *static_cast<const bool*>(value);
        case Kind::kInteger:
            // The same key as in ReadValue; the two switches have to stay in step, or a member
            // would be written with another width than it is read.
            switch (type.size * 2 + (type.isSigned ? 1 : 0)) {
                case 2:
                    return WriteInteger<uint8_t>(value, type.isEnum);
                case 3:
                    return WriteInteger<int8_t>(value, type.isEnum);
                case 4:
                    return WriteInteger<uint16_t>(value, type.isEnum);
                case 5:
                    return WriteInteger<int16_t>(value, type.isEnum);
                case 8:
                    return WriteInteger<uint32_t>(value, type.isEnum);
                case 9:
                    return WriteInteger<int32_t>(value, type.isEnum);
                case 16:
                    return WriteInteger<uint64_t>(value, type.isEnum);
                default:
                    return WriteInteger<int64_t>(value, type.isEnum);
            }
        case Kind::kNumber:
            // JSON numbers are held as double, so a float 0.1 is written as 0.10000000149011612,
            // which reads back as the same float.
            if (type.size == 4) return *static_cast<const float*>(value);
            return *static_cast<const double*>(value);
        case Kind::kString:
            return *static_cast<const std::string*>(value);
        case Kind::kVector: {
            Json a = Json::array();
            const size_t n = type.length(value);
            // The cast is needed because at takes a non-const pointer; the entries are just read.
            for (size_t i = 0; i < n; ++i)
                a.push_back(WriteValue(*type.element, type.at(const_cast<void*>(value), i)));
            return a;
        }
        case Kind::kArray: {
            Json a = Json::array();
            for (size_t i = 0; i < type.count; ++i)
                a.push_back(
                    WriteValue(*type.element, static_cast<const char*>(value) + i * type.stride));
            return a;
        }
        case Kind::kRecord:
            return WriteRecord(value, type.fields());
        case Kind::kAsset:
        case Kind::kSceneObject:
        case Kind::kTransform:
        case Kind::kComponent:
            return WritePointer(type, value);
        case Kind::kCustom: {
            // Starts as null, which is what gets written if a custom writer leaves it untouched.
            Json out;
            type.write(value, out);
            return out;
        }
    }
    // The cases above return for the listed kinds, so this is reached just for a kind value
    // outside the enumeration.
    return nullptr;
}

void ReadRecord(const Json& j, void* record, const FieldListBase& list, LoadContext& ctx,
                bool allowUnknown) {
    if (!j.is_object()) throw ContentError(ctx.at() + ": expected an object of fields");
    // Members are applied in the order of the JSON text, not of the field list. When one is
    // refused, those before it have already been stored in the record.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const auto* field = list.find(it.key());
        if (!field) {
            if (allowUnknown || ctx.tolerant()) continue;
            throw ContentError(ctx.at() + ": unknown field '" + it.key() + "'");
        }
        // Declared outside the try so that it is still alive in the handlers: unwinding would
        // destroy it before ctx.at() is called there, and the message would lose the field's name.
        LoadContext::Member m(ctx, it.key());
        try {
            // Shown values have no type to read with. They are refused in tolerant reads and with
            // allowUnknown as well, so JSON from WriteRecord has to lose its shown members before
            // it can be read back.
            if (!field->type)
                throw ContentError(ctx.at() + ": '" + field->name + "' is shown, never read");
            ReadValue(*field->type, it.value(), field->address(record, *field), ctx);
        } catch (const ContentError&) {
            // A ContentError passes unchanged because it already carries its position, often a
            // deeper one than this. Other exceptions get theirs from the innermost record being
            // read, and the outer records then pass them on through this handler.
            throw;
        } catch (const std::exception& e) {
            throw ContentError(ctx.at() + ": " + e.what());
        }
    }
}

Json WriteRecord(const void* record, const FieldListBase& list) {
    // Made an object at once, so a record without fields is written as {} and not as null.
    Json j = Json::object();
    for (auto& f : list.fields()) {
        // Inserting a name can move the members already in the ordered object, so this reference
        // is good just until the next turn of the loop.
        Json& out = j[f.name];
        if (f.show) {
            f.show(record, f, out);
        } else {
            out = WriteValue(*f.type, f.address(const_cast<void*>(record), f));
        }
    }
    return j;
}

// Walks the target's list and looks up each name in the source. Names missing from the source,
// skipped, or merely shown on either side leave the target's member as it was.
void CopyRecord(const void* from, const FieldListBase& source, void* to,
                const FieldListBase& target, std::initializer_list<const char*> skip) {
    for (auto& t : target.fields()) {
        if (!t.assign) continue;
        bool skipped = false;
        for (const char* s : skip) skipped = skipped || t.name == s;
        const auto* f = skipped ? nullptr : source.find(t.name);
        if (!f || !f->address) continue;
        // The types must be identical, since assign casts both addresses to the target's member
        // type: a "Cost" that is an int in one record and a float in the other throws. Fields
        // earlier in the target's list have been copied by then.
        if (*f->valueType != *t.valueType)
            throw std::logic_error("CopyFields: field '" + t.name +
                                   "' has different types in the two records; rename one or "
                                   "skip it");
        // Pointers are copied as they are, so both records then refer to the same object. A
        // reference that is still deferred is copied as null, because its callback fills in the
        // source's slot alone. A member whose type has no copy assignment is left unchanged.
        t.assign(t.address(to, t), f->address(const_cast<void*>(from), *f));
    }
}

}  // namespace engine
