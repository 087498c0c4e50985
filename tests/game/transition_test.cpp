// The opening moves: camera flight, board slide and base flattening along the camera's curve,
// the duration from its last key, the fight switched on when the flight ends (held back while a
// tutorial stage shows), and curve values outside [0, 1].
#include "engine/animation/curve.h"
#include "engine/scene/camera.h"
#include "game/core/components.h"
#include "game/core/scripts.h"
#include "tests/game/battle_fixture.h"

namespace game::test {
namespace {

class TransitionTest : public BattleFixture {
protected:
    static constexpr float kDt = 0.1f;
    // Loads the battle with this camera curve (the scene's own when none is given).
    void startWith(const engine::AnimationCurve* curve = nullptr) {
        ASSERT_TRUE(engine->loadSceneNow("Battle"));
        if (curve)
            engine->scene()
                ->findByPath("CameraHolder/Main Camera")
                ->getComponent<CameraMB>()
                ->AnimationCurve = *curve;
        boardStart = object("Board").transform().localPosition();
        engine->frame(kDt);
        startup = engine->scene()->findObjectOfType<EcsStartup>();
        ASSERT_NE(startup, nullptr);
    }
    bool onBoard() { return pool<CameraComponent>().Get(state().CameraEntity).isOnBoard; }
    engine::Transform& camera() { return object("CameraHolder/Main Camera").transform(); }
    float fov() {
        return object("CameraHolder/Main Camera").getComponent<engine::Camera>()->fieldOfView;
    }
    engine::Vec3 baseScale() { return object("PlayerBase/Body/Model").transform().localScale(); }
    engine::Vec3 board() { return object("Board").transform().localPosition(); }

    engine::Vec3 boardStart{0};
    const engine::Vec3 kCamStart{50.5f, 35, -8}, kCamEnd{2, 19, 0};
    const engine::Vec3 kBoardEnd{-1.7f, -8.8f, 19};
};

void ExpectNear(const engine::Vec3& a, const engine::Vec3& b, float tol = 1e-3f) {
    EXPECT_NEAR(glm::distance(a, b), 0, tol) << a.x << " " << a.y << " " << a.z;
}

TEST_F(TransitionTest, AllThreeEndTogetherAtTheLastKeyWithoutEvaluatingIt) {
    startWith();  // the scene's curve: 0 at 0 s to 1 at 2 s, flat tangents
    const engine::AnimationCurve curve =
        object("CameraHolder/Main Camera").getComponent<CameraMB>()->AnimationCurve;
    int frames = 1;
    while (!state().FightSystems && frames < 100) {
        EXPECT_FALSE(onBoard());
        engine->frame(kDt);
        ++frames;
    }
    // 20 frames of 0.1 s reach 2 s; the fight switches on in that frame.
    EXPECT_EQ(frames, 20);
    EXPECT_TRUE(onBoard());

    // The last pose applied is the curve at 1.9 s, just short of the end.
    const float v = curve.Evaluate(1.9f);
    ASSERT_LT(v, 1.0f);
    ExpectNear(camera().position(), engine::Lerp(kCamStart, kCamEnd, v));
    EXPECT_NEAR(fov(), 75 + 15 * v, 1e-3);
    ExpectNear(board(), engine::Lerp(boardStart, kBoardEnd, v));
    ExpectNear(baseScale(), {1, 1 - 0.7f * v, 1});

    // Done for good: further frames change nothing.
    const engine::Vec3 cam = camera().position(), b = board();
    engine->frame(kDt);
    ExpectNear(camera().position(), cam, 0);
    ExpectNear(board(), b, 0);
}

TEST_F(TransitionTest, ACurveAtOneBeforeTheEndGivesTheEndPoses) {
    const engine::AnimationCurve curve({{0, 0, 1, 1}, {1, 1, 0, 0}, {1.5f, 1, 0, 0}});
    startWith(&curve);
    for (int i = 0; i < 20; ++i) engine->frame(kDt);
    ExpectNear(camera().position(), kCamEnd);
    EXPECT_NEAR(glm::abs(glm::dot(camera().rotation(), engine::QuatFromEuler({65, 356, 0}))), 1,
                1e-5);
    EXPECT_NEAR(fov(), 90, 1e-4);
    ExpectNear(board(), kBoardEnd);
    // The base's model keeps its width and depth and ends at 30% of its height.
    ExpectNear(baseScale(), {1, 0.3f, 1}, 1e-5f);
}

TEST_F(TransitionTest, CurveValuesOutsideZeroToOneAreClamped) {
    struct Case {
        float value;
        engine::Vec3 camera;
        float fov;
        float baseHeight;
    };
    for (const Case& c : {Case{2.5f, {2, 19, 0}, 90, 0.3f}, Case{-1.5f, {50.5f, 35, -8}, 75, 1}}) {
        SCOPED_TRACE(c.value);
        const engine::AnimationCurve curve({{0, c.value}, {3, c.value}});
        startWith(&curve);
        ExpectNear(camera().position(), c.camera);
        EXPECT_NEAR(fov(), c.fov, 1e-4);
        ExpectNear(board(), c.value > 1 ? kBoardEnd : boardStart);
        EXPECT_NEAR(baseScale().y, c.baseHeight, 1e-5);
    }
}

TEST_F(TransitionTest, ATutorialStageHoldsTheFightBack) {
    Tutorial::StageIsEnable = true;
    startWith();
    for (int i = 0; i < 25; ++i) engine->frame(kDt);
    EXPECT_TRUE(onBoard());
    EXPECT_FALSE(state().FightSystems);
}

}  // namespace
}  // namespace game::test
