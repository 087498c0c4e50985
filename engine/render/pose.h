#pragma once
// Procedural posing: how a model moves in place for its animator's state. The primitives have
// no skeleton, so each state is a whole-model offset (bob, lunge, squash, sink) applied to the
// draw transform only; the scene's transforms, which the game reads, are never touched.
//
// The pose is a matrix in the animated object's local space (origin at its feet, +y up, +z its
// forward): draw = objectToWorld * pose * worldToObject * meshToWorld.
#include <string_view>

#include "engine/core/math.h"

namespace engine {

struct AnimationClip;

enum class PoseKind { Rest, Run, Attack, Flinch, Sink };

// Which pose a state plays, from its name or its clip's name (case does not matter):
// run/walk -> Run; melee, range, attack, shoot -> Attack; hit, damaged, hurt -> Flinch;
// death, die, dead, destroyed -> Sink; anything else (idle) -> Rest.
PoseKind PoseKindFor(std::string_view stateName, std::string_view clipName = {});

struct PoseInput {
    PoseKind kind = PoseKind::Rest;
    float normalizedTime = 0;  // clip lengths since the state began (loops in the integer part)
    float stateTime = 0;       // seconds since the state began
    float height = 1;          // model height in the object's local units
    float hitTime = 0.5f;      // fraction of the clip where an attack lands
};

// Fraction of the clip where its first event fires (an attack's hit), or 0.5 without events.
float HitFraction(const AnimationClip* clip);

// Run: a vertical bounce of up to kRunBob * height at kRunHz, never below the ground.
// Attack: forward by up to kLunge * height, peaking at hitTime, back by the end of each loop.
// Flinch: squashed by up to kSquash in height (widened by half that), peaking early in the clip.
// Sink: down by kSinkDepth * height and shrunk to kSinkScale by the end of the clip.
// Rest, and every pose outside its clip's motion, is the identity.
inline constexpr float kRunBob = 0.04f, kRunHz = 2.5f;
inline constexpr float kLunge = 0.2f;
inline constexpr float kSquash = 0.15f, kSquashPeak = 0.3f;
inline constexpr float kSinkDepth = 0.5f, kSinkScale = 0.3f;

Mat4 ProceduralPose(const PoseInput& in);

}  // namespace engine
