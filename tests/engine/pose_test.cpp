// Procedural poses: which pose each animator state plays, and where the model's feet and top
// end up at points through the clip.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/render/pose.h"

using namespace engine;

namespace {

// Each row gives a state name, a clip name and the pose wanted from the pair. Most rows have names
// that agree or an empty clip, so they pin the state names; the "Moving" row is the one where the
// clip has to settle it, and its upper-case WALK must still match.
TEST(PoseKind, ContentStateNamesMapToTheirPoses) {
    struct Case {
        const char* state;
        const char* clip;
        PoseKind want;
    } cases[] = {
        {"Idle", "idle", PoseKind::Rest},
        {"Run", "run", PoseKind::Run},
        {"Melee", "melee", PoseKind::Attack},
        {"Range", "range", PoseKind::Attack},
        {"Hit", "hit", PoseKind::Flinch},
        {"Death", "death", PoseKind::Sink},
        {"Destroyed", "destroyed", PoseKind::Sink},  // the bases
        {"isDamaged", "", PoseKind::Flinch},
        {"Moving", "WALK_cycle", PoseKind::Run},  // the state says nothing: the clip decides
        {"Idle", "", PoseKind::Rest},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PoseKindFor(c.state, c.clip), c.want) << c.state << " / " << c.clip;
}

// With an event, the fraction is its time over the clip's length: 0.6 s of 1.3 s is about 0.46. A
// clip without events and a null clip both give 0.5, so callers need no check of their own.
TEST(PoseKind, HitFractionIsTheFirstEventOrMidClip) {
    AnimationClip melee{"melee", 1.3f, true, {{0.6f, "DealMeleeDamage"}}};
    AnimationClip run{"run", 0.6f, true, {}};
    EXPECT_NEAR(HitFraction(&melee), 0.6f / 1.3f, 1e-6f);
    EXPECT_FLOAT_EQ(HitFraction(&run), 0.5f);
    EXPECT_FLOAT_EQ(HitFraction(nullptr), 0.5f);
}

// Where the pose puts the feet (object origin), the top of the model and a point on its side.
struct Posed {
    // Feet and top together show lift and height; the side point, one unit out on x whatever the
    // height, shows the change in width.
    Vec3 feet, top, side;
};
Posed Apply(const PoseInput& in) {
    // The points are transformed with w = 1, so the pose's translation counts as well as its
    // scale.
    const Mat4 m = ProceduralPose(in);
    auto at = [&](Vec3 p) { return Vec3(m * Vec4(p, 1)); };
    return {at({0, 0, 0}), at({0, in.height, 0}), at({1, 0, 0})};
}

TEST(ProceduralPose, EachStateMovesTheModelAsItsClipPlays) {
    const float h = 2;
    const float hit = 0.6f / 1.3f;
    // Bob and lunge are fractions of the model's height, so they grow with h; squash stays a plain
    // ratio.
    const float bob = kRunBob * h, lunge = kLunge * h, squash = kSquash;
    // One bounce lasts 1 / kRunHz seconds, so its top comes at half of that and the landing at
    // twice this value.
    const float halfRunPeriod = 0.5f / kRunHz;
    struct Case {
        const char* what;
        // The values are the kind, the time in clip lengths, the time in seconds, the height and,
        // for attacks, the hit fraction. Clip lengths keep counting over loops: the third loop's
        // hit is at 2 + 0.6 / 1.3, which is 2 * 1.3 + 0.6 = 3.2 s.
        PoseInput in;
        Posed want;
    } cases[] = {
        {"idle, any time", {PoseKind::Rest, 3.7f, 4.4f, h}, {{0, 0, 0}, {0, h, 0}, {1, 0, 0}}},
        {"run, entering", {PoseKind::Run, 0, 0, h}, {{0, 0, 0}, {0, h, 0}, {1, 0, 0}}},
        {"run, top of the bounce",
         {PoseKind::Run, 0.3f, halfRunPeriod, h},
         {{0, bob, 0}, {0, h + bob, 0}, {1, bob, 0}}},
        {"run, landed again",
         {PoseKind::Run, 0.6f, 2 * halfRunPeriod, h},
         {{0, 0, 0}, {0, h, 0}, {1, 0, 0}}},
        {"attack, wind-up start",
         {PoseKind::Attack, 0, 0, h, hit},
         {{0, 0, 0}, {0, h, 0}, {1, 0, 0}}},
        {"attack, the hit",
         {PoseKind::Attack, hit, 0.6f, h, hit},
         {{0, 0, lunge}, {0, h, lunge}, {1, 0, lunge}}},
        {"attack, the hit of the third loop",
         {PoseKind::Attack, 2 + hit, 3.2f, h, hit},
         {{0, 0, lunge}, {0, h, lunge}, {1, 0, lunge}}},
        {"attack, back at the loop's end",
         {PoseKind::Attack, 1, 1.3f, h, hit},
         {{0, 0, 0}, {0, h, 0}, {1, 0, 0}}},
        {"flinch, start", {PoseKind::Flinch, 0, 0, h}, {{0, 0, 0}, {0, h, 0}, {1, 0, 0}}},
        {"flinch, deepest: shorter and wider, feet planted",
         {PoseKind::Flinch, kSquashPeak, 0.075f, h},
         {{0, 0, 0}, {0, h * (1 - squash), 0}, {1 + squash / 2, 0, 0}}},
        {"flinch, over (held at the end)",
         {PoseKind::Flinch, 1, 0.25f, h},
         {{0, 0, 0}, {0, h, 0}, {1, 0, 0}}},
        {"sink, start", {PoseKind::Sink, 0, 0, h}, {{0, 0, 0}, {0, h, 0}, {1, 0, 0}}},
        {"sink, end: down and shrunk",
         {PoseKind::Sink, 1, 0.6f, h},
         {{0, -kSinkDepth * h, 0},
          {0, -kSinkDepth * h + kSinkScale * h, 0},
          {kSinkScale, -kSinkDepth * h, 0}}},
    };
    for (const Case& c : cases) {
        const Posed got = Apply(c.in);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(got.feet[i], c.want.feet[i], 1e-4f) << c.what << ": feet axis " << i;
            EXPECT_NEAR(got.top[i], c.want.top[i], 1e-4f) << c.what << ": top axis " << i;
            EXPECT_NEAR(got.side[i], c.want.side[i], 1e-4f) << c.what << ": side axis " << i;
        }
    }
}

TEST(ProceduralPose, MotionStaysWithinItsRangeThroughTheClip) {
    const float h = 1.5f, hit = 0.3f;
    // The last top as a fraction of the height, starting at 1 for a model standing upright.
    float lastSink = 1;
    for (int i = 0; i <= 200; ++i) {
        const float t = i / 100.0f;  // two clip lengths
        const Posed run = Apply({PoseKind::Run, t, t * 0.6f, h});
        EXPECT_GE(run.feet.y, -1e-5f) << "run never dips below the ground at " << t;
        EXPECT_LE(run.feet.y, kRunBob * h + 1e-5f) << t;
        const Posed attack = Apply({PoseKind::Attack, t, t, h, hit});
        EXPECT_GE(attack.feet.z, -1e-5f) << "an attack never pulls back at " << t;
        EXPECT_LE(attack.feet.z, kLunge * h + 1e-5f) << t;
        // Sinking gets t / 2 so that the 201 steps cover its clip just once; a second loop would
        // start upright again and break the falling order checked here.
        const float sinkTop = Apply({PoseKind::Sink, t / 2, t, h}).top.y;
        EXPECT_LE(sinkTop, lastSink * h + 1e-5f) << "sinking only goes down, at " << t;
        lastSink = sinkTop / h;
    }
}

}  // namespace
