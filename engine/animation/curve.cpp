/*
 * Evaluates a float curve from time-sorted keys and converts it to and from JSON. Evaluate finds
 * its segment by binary search, so the constructor sorts and addKey inserts in place to keep that
 * order. Read collects and checks the keys in a local list, then builds the curve through the
 * sorting constructor, so content may list keys in any order.
 */
#include "engine/animation/curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/content/load_context.h"

namespace engine {

namespace {
// Stable, so keys sharing a time keep their given order: the curve jumps there, and between the
// outer keys the last one listed gives the value at that instant.
void SortKeys(std::vector<Keyframe>& keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}
}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    SortKeys(keys_);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // With both tangents equal to the chord's slope the cubic reduces to a straight line: (1, 0)
    // to (3, 4) gives slope 2. Equal times would divide by zero, hence 0.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

void AnimationCurve::addKey(const Keyframe& k) {
    // Lands after existing keys of the same time, the same tie order as the sort.
    auto at = std::upper_bound(keys_.begin(), keys_.end(), k.time,
                               [](float t, const Keyframe& key) { return t < key.time; });
    keys_.insert(at, k);
}

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0.0f;
    if (!(t > keys_.front().time)) return keys_.front().value;  // also NaN
    if (t >= keys_.back().time) return keys_.back().value;
    // First key after t; the segment is [k0, k1].
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float x, const Keyframe& k) { return x < k.time; });
    // The range checks above leave t strictly inside the keys, so `it` is neither begin nor end
    // and both neighbours exist.
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    const float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    // Must come before the blend: at s = 0 an infinite tangent times a zero weight would be NaN.
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;  // step
    const float s = (t - k0.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Tangents are per second while s runs 0 to 1, hence the factor dt. Flat keys (0, 0) and (2,
    // 10) at t = 0.5: s = 0.25, h01 = 0.15625, result 1.5625.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

namespace {
float ReadNumber(const Json& j, LoadContext& ctx) {
    if (j.is_number()) return j.get<float>();
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s == "inf") return std::numeric_limits<float>::infinity();
        if (s == "-inf") return -std::numeric_limits<float>::infinity();
    }
    throw ContentError(ctx.where() +
                       ": curve key entries are numbers (or \"inf\" for a step tangent)");
}
Json WriteNumber(float v) {
    // JSON has no infinity, so it goes out as the string ReadNumber accepts.
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return v;
}
}  // namespace

void FieldCodec<AnimationCurve>::Read(const Json& j, AnimationCurve& c, LoadContext& ctx) {
    if (!j.is_object() || !j.contains("keys") || !j["keys"].is_array())
        throw ContentError(ctx.where() +
                           ": a curve is {\"keys\": [[time, value, inTangent, outTangent], ...]}");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "keys")
            throw ContentError(ctx.where() + ": unknown curve member '" + it.key() + "'");
    std::vector<Keyframe> keys;
    for (const Json& k : j["keys"]) {
        if (!k.is_array() || (k.size() != 2 && k.size() != 4))
            throw ContentError(
                ctx.where() +
                ": each curve key is [time, value] or [time, value, inTangent, outTangent]");
        Keyframe kf;
        kf.time = ReadNumber(k[0], ctx);
        kf.value = ReadNumber(k[1], ctx);
        // ReadNumber lets "inf" through for any entry, but only tangents may be infinite.
        if (!std::isfinite(kf.time) || !std::isfinite(kf.value))
            throw ContentError(ctx.where() + ": a curve key's time and value must be finite");
        if (k.size() == 4) {
            kf.inTangent = ReadNumber(k[2], ctx);
            kf.outTangent = ReadNumber(k[3], ctx);
        }
        keys.push_back(kf);
    }
    // Assigned last, so a throw above leaves c as it was.
    c = AnimationCurve(std::move(keys));
}

template <>
const FieldType& FieldTypeOf<AnimationCurve>() {
    static const FieldType t = CustomFieldType<AnimationCurve>();
    return t;
}

Json FieldCodec<AnimationCurve>::Write(const AnimationCurve& c) {
    Json keys = Json::array();
    for (const Keyframe& k : c.keys())
        keys.push_back(
            Json::array({k.time, k.value, WriteNumber(k.inTangent), WriteNumber(k.outTangent)}));
    return Json{{"keys", keys}};
}

}  // namespace engine
