#pragma once
// A keyed curve of one float over time (speed ramps, camera flights, spawn timings): cubic
// Hermite between keys, held flat before the first key and after the last.
//
// Content writes a curve as {"keys": [[time, value, inTangent, outTangent], ...]}; the
// tangents are slopes (value per second) and may be left out ([time, value]: flat). An
// infinite tangent ("inf" is not JSON: use a string "inf") makes the segment a step.
#include <vector>

#include "engine/content/fields.h"

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving the key
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys in any order; they are kept sorted by time.
    explicit AnimationCurve(std::vector<Keyframe> keys);
    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);

    // 0 for an empty curve; the first / last key's value outside the keys' range.
    float Evaluate(float t) const;
    const std::vector<Keyframe>& keys() const { return keys_; }
    void addKey(const Keyframe& k);
    // Time of the last key (0 when empty): the curve's duration for things played along it.
    float lastKeyTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

private:
    std::vector<Keyframe> keys_;
};

template <>
struct FieldCodec<AnimationCurve> {
    static void Read(const Json& j, AnimationCurve& c, LoadContext& ctx);
    static Json Write(const AnimationCurve& c);
};
template <>
const FieldType& FieldTypeOf<AnimationCurve>();

}  // namespace engine
