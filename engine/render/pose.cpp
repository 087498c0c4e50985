/*
 * Maps an animator state to a kind of motion by words in its name, then computes that motion as
 * one matrix from the state's clock. Nothing is stored between calls, so the same input gives the
 * same pose. Offsets scale with the model's height, and the curves start and end with zero slope
 * to avoid jerks.
 */
#include "engine/render/pose.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/animation/animator.h"

namespace engine {

namespace {

// Only `name` is lowered, so `word` must already be lower case. It may match anywhere in the name.
bool Contains(std::string_view name, std::string_view word) {
    if (word.size() > name.size()) return false;
    for (size_t i = 0; i + word.size() <= name.size(); ++i) {
        size_t k = 0;
        while (k < word.size() && std::tolower(static_cast<unsigned char>(name[i + k])) == word[k])
            ++k;
        if (k == word.size()) return true;
    }
    return false;
}

// The order of the groups decides names that hold several words: "RunAttack" is an Attack,
// "HitDeath" a Sink.
PoseKind KindOf(std::string_view name) {
    for (auto w : {"death", "die", "dead", "destroyed"})
        if (Contains(name, w)) return PoseKind::Sink;
    for (auto w : {"hit", "damaged", "hurt"})
        if (Contains(name, w)) return PoseKind::Flinch;
    for (auto w : {"melee", "range", "attack", "shoot"})
        if (Contains(name, w)) return PoseKind::Attack;
    for (auto w : {"run", "walk"})
        if (Contains(name, w)) return PoseKind::Run;
    return PoseKind::Rest;
}

float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// 0 at u = 0, 1 at u = peak, back to 0 at u = 1; smooth at all three.
float Pulse(float u, float peak) {
    // `peak` must lie strictly between 0 and 1, or a division by zero follows. With peak 0.3, u =
    // 0.15 gives Smooth(0.5) = 0.5.
    return u < peak ? Smooth(u / peak) : 1 - Smooth((u - peak) / (1 - peak));
}

}  // namespace

PoseKind PoseKindFor(std::string_view stateName, std::string_view clipName) {
    const PoseKind k = KindOf(stateName);
    // The clip's name is consulted only when the state's name says nothing.
    return k != PoseKind::Rest || clipName.empty() ? k : KindOf(clipName);
}

float HitFraction(const AnimationClip* clip) {
    // An event at 0.3 s in a 1.2 s clip gives 0.25; the length check also guards the division.
    if (!clip || clip->events.empty() || clip->length <= 0) return 0.5f;
    return clip->events.front().time / clip->length;
}

Mat4 ProceduralPose(const PoseInput& in) {
    const float h = std::max(in.height, 0.0f);
    switch (in.kind) {
        case PoseKind::Rest:
            break;
        case PoseKind::Run: {
            const float phase = 6.2831853f * kRunHz * std::max(in.stateTime, 0.0f);
            // 1 - cos runs from 0 to 2, so the offset is never downward. At 0.2 s the phase is pi
            // and the lift is the full 0.04 * h.
            return glm::translate(Mat4(1), kUp * (kRunBob * h * 0.5f * (1 - std::cos(phase))));
        }
        case PoseKind::Attack: {
            // Keeps the fraction only, so a looping attack lunges in each loop: 2.25 becomes 0.25.
            const float u = in.normalizedTime - std::floor(in.normalizedTime);
            const float peak = std::clamp(in.hitTime, 0.05f, 0.95f);
            return glm::translate(Mat4(1), kForward * (kLunge * h * Pulse(u, peak)));
        }
        case PoseKind::Flinch: {
            // Clamped, not wrapped: past the clip's end the flinch stays at the identity.
            const float u = std::clamp(in.normalizedTime, 0.0f, 1.0f);
            const float s = kSquash * Pulse(u, kSquashPeak);
            return glm::scale(Mat4(1), Vec3(1 + s * 0.5f, 1 - s, 1 + s * 0.5f));
        }
        case PoseKind::Sink: {
            const float e = Smooth(in.normalizedTime);
            const float scale = 1 - (1 - kSinkScale) * e;
            // The scale applies to the model first, about its feet, so the sinking distance is not
            // shrunk with it.
            return glm::scale(glm::translate(Mat4(1), -kUp * (kSinkDepth * h * e)), Vec3(scale));
        }
    }
    return Mat4(1);
}

}  // namespace engine
