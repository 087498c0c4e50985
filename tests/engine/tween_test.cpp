// Tweens: timing and eases, loops, sequences, kills and destroyed targets, advanced by the
// engine's frames (scaled time, late-update stage).
#include <gtest/gtest.h>

#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/script.h"
#include "engine/tween/tweens.h"
#include "engine/ui/ui.h"
#include "engine/ui/widgets.h"

using namespace engine;

namespace {

// Each test gets a fresh engine holding one object at the origin, starts tweens on it, advances
// frames through run() and then reads the object's pose. Nothing moves between calls to run(), so
// the sums of their arguments are the tween times the expectations rely on.
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineConfig cfg;
        cfg.contentDir = std::string(MERGEFRONT_TEST_CONTENT_DIR) + "/ui";
        cfg.dataDir = ::testing::TempDir() + "/tween_test";
        cfg.consoleLog = false;
        engine = std::make_unique<Engine>(cfg);
        InstallUi(*engine);
        // A fatal failure here makes gtest skip the test body, so no test runs with obj still
        // null.
        ASSERT_TRUE(engine->loadSceneNow("Empty"));
        tweens = engine->service<Tweens>();
        obj = &engine->scene()->createObject("Target");
    }
    // Advances in 0.05 s frames (exact in binary fractions would hide rounding; these do not).
    void run(float seconds) {
        // The quotient of two floats can land just under a whole number, and plain truncation
        // would then lose a frame; rounding turns 0.70 into 14 frames.
        for (int i = 0, n = int(std::lround(seconds / 0.05f)); i < n; ++i) engine->frame(0.05f);
    }
    float x() const { return obj->transform().position().x; }

    std::unique_ptr<Engine> engine;
    Tweens* tweens = nullptr;
    // Points into the scene, so it dangles once a test destroys the object and a frame passes; x()
    // must not be called after that.
    SceneObject* obj = nullptr;
};

TEST_F(TweenTest, RunsForItsDurationWithTheDefaultEaseAndCompletesOnce) {
    int completed = 0;
    TweenHandle h = tweens->move(*obj, {10, 0, 0}, 1.0f).onComplete([&] { ++completed; });
    run(0.25f);
    EXPECT_NEAR(x(), 10 * Evaluate(kDefaultEase, 0.25f), 1e-4f);
    // 0.25 * 1.75 = 0.4375 of the way to 10. The line above follows whatever kDefaultEase is; this
    // one pins the default to OutQuad.
    EXPECT_NEAR(x(), 4.375f, 1e-4f);  // OutQuad: t * (2 - t)
    // Now at 0.95 s, 19 of the 20 frames, so the tween must still be active; the next frame ends
    // it.
    run(0.70f);
    EXPECT_TRUE(h.active());
    EXPECT_EQ(completed, 0);
    run(0.05f);
    EXPECT_FLOAT_EQ(x(), 10);
    EXPECT_FALSE(h.active());
    // Ten more frames would expose a completion callback that fires again.
    run(0.5f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens->playing(), 0);
}

TEST_F(TweenTest, ScaledTimeDrivesTweens) {
    engine->time().timeScale = 0.5f;
    tweens->move(*obj, {10, 0, 0}, 1.0f).ease(Ease::Linear);
    // Twenty frames at half scale give the tween 0.5 s of its 1 s.
    run(1.0f);
    EXPECT_NEAR(x(), 5, 1e-4f);
}

// At 1.25 s the second cycle is a quarter done: Restart is at 2.5, while Yoyo is coming back from
// 10 and is at 7.5. An odd number of Yoyo cycles ends at the target, an even number at the start.
// A count of -1 repeats without end; 10.25 s is in the eleventh cycle, which runs forward.
TEST_F(TweenTest, LoopsRestartOrYoyo) {
    struct Case {
        int loops;
        LoopType type;
        float at, expected;
        bool playing;
    } cases[] = {
        {2, LoopType::Restart, 1.25f, 2.5f, true},
        {2, LoopType::Yoyo, 1.25f, 7.5f, true},
        {2, LoopType::Restart, 3.0f, 10.0f, false},
        {2, LoopType::Yoyo, 3.0f, 0.0f, false},  // there and back
        {3, LoopType::Yoyo, 3.0f, 10.0f, false},
        {-1, LoopType::Yoyo, 10.25f, 2.5f, true},
        {-1, LoopType::Restart, 10.25f, 2.5f, true},
    };
    for (const auto& c : cases) {
        // A move starts from the current position, and the previous case may have left the object
        // anywhere between 0 and 10.
        obj->transform().setPosition({0, 0, 0});
        TweenHandle h =
            tweens->move(*obj, {10, 0, 0}, 1.0f).ease(Ease::Linear).loops(c.loops, c.type);
        run(c.at);
        EXPECT_NEAR(x(), c.expected, 1e-3f)
            << c.loops << " loops, type " << int(c.type) << ", at " << c.at;
        EXPECT_EQ(h.active(), c.playing);
        // The endless cases would otherwise keep moving the object during the next case.
        tweens->kill(h);
    }
}

TEST_F(TweenTest, EveryKindReachesItsTarget) {
    auto& image = obj->addComponent<Image>();
    image.color.a = 1;
    // All four run together on one object, so this also shows that one kind does not displace
    // another.
    tweens->move(*obj, {1, 2, 3}, 0.5f);
    tweens->rotate(*obj, Vec3(0, 90, 0), 0.5f);
    tweens->scale(*obj, Vec3(2, 3, 4), 0.5f);
    tweens->fade(*obj, 0.25f, 0.5f);
    run(0.5f);
    EXPECT_EQ(obj->transform().position(), Vec3(1, 2, 3));
    EXPECT_NEAR(obj->transform().localEulerAngles().y, 90, 1e-3f);
    EXPECT_EQ(obj->transform().localScale(), Vec3(2, 3, 4));
    EXPECT_FLOAT_EQ(image.color.a, 0.25f);
    tweens->scale(*obj, 1.0f, 0.1f);
    run(0.1f);
    EXPECT_EQ(obj->transform().localScale(), Vec3(1));
}

TEST_F(TweenTest, SequencePlaysTweensInTurnEachFromWhereThePreviousEnded) {
    int completed = 0;
    Sequence s = tweens->sequence();
    // The second move starts at (10, 0, 0), so only y changes during it. One cycle lasts 2 s, the
    // whole sequence 4 s.
    s.append(tweens->move(*obj, {10, 0, 0}, 1.0f).ease(Ease::Linear))
        .append(tweens->move(*obj, {10, 10, 0}, 1.0f).ease(Ease::Linear))
        .loops(2)
        .onComplete([&] { ++completed; });
    EXPECT_EQ(tweens->playing(), 1);  // the appended tweens belong to the sequence
    run(1.5f);
    EXPECT_NEAR(obj->transform().position().x, 10, 1e-3f);
    EXPECT_NEAR(obj->transform().position().y, 5, 1e-3f);
    run(1.0f);  // second cycle: back to the start, half-way along the first move
    EXPECT_NEAR(obj->transform().position().x, 5, 1e-3f);
    EXPECT_NEAR(obj->transform().position().y, 0, 1e-3f);
    // This reaches 4 s, the end of the second cycle; onComplete ran once for the sequence, not
    // once a cycle.
    run(1.5f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(obj->transform().position(), Vec3(10, 10, 0));
    EXPECT_FALSE(s.active());
}

TEST_F(TweenTest, KillStopsWhereItIsUnlessAskedToComplete) {
    int completed = 0;
    TweenHandle h =
        tweens->move(*obj, {10, 0, 0}, 1.0f).ease(Ease::Linear).onComplete([&] { ++completed; });
    run(0.5f);
    tweens->kill(h);
    run(1.0f);
    EXPECT_NEAR(x(), 5, 1e-3f);
    EXPECT_EQ(completed, 0);
    h.ease(Ease::OutBack).loops(3);  // a dead handle is harmless

    h = tweens->move(*obj, {20, 0, 0}, 1.0f).onComplete([&] { ++completed; });
    run(0.1f);
    // With true, the tween jumps to its end value and calls onComplete inside kill(), as no frame
    // runs before the checks.
    tweens->kill(h, true);
    EXPECT_FLOAT_EQ(x(), 20);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, DestroyedTargetStopsSilently) {
    int completed = 0;
    tweens->move(*obj, {10, 0, 0}, 1.0f).onComplete([&] { ++completed; });
    // Here the target is held by a tween inside a sequence, so the sequence itself must also end
    // for playing() to drop to 0.
    Sequence s = tweens->sequence();
    s.append(tweens->scale(*obj, 2.0f, 1.0f));
    run(0.2f);
    engine->scene()->destroy(*obj);
    // Longer than either tween had left, so a count of 0 means the callback was dropped, not that
    // it is still due.
    run(2.0f);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tweens->playing(), 0);
    EXPECT_TRUE(engine->log().texts(LogLevel::Error).empty());
}

// A script whose tween callbacks capture it, as panel scripts' do.
class Panel : public Script {
public:
    bool throws = false;
    void Open() {
        if (throws) throw std::runtime_error("panel has no body");
    }
};

TEST_F(TweenTest, ScriptCallbacksAreDroppedWithTheirScript) {
    struct Case {
        const char* name;
        bool destroyScript;  // before the tween ends
        bool throws;
        int calls;
        size_t errors;
    };
    const Case cases[] = {
        {"script alive: called", false, false, 1, 0},
        {"script destroyed: dropped", true, false, 0, 0},
        {"callback throws: logged naming the script's object", false, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& panel = engine->scene()->createObject("MenuPanel").addComponent<Panel>();
        panel.throws = c.throws;
        // The lambda holds a bare pointer that dangles once the script is freed; passing panel to
        // onComplete ties the callback to the script's life. calls goes up before Open() so that a
        // throwing call is counted too.
        Panel* p = &panel;
        int calls = 0;
        // The tween moves another object, which outlives the script.
        tweens->move(*obj, {10, 0, 0}, 0.5f).onComplete(panel, [p, &calls] {
            ++calls;
            p->Open();
        });
        // From the second case on, the object already stands at x = 10, yet the tween still takes
        // its 0.5 s, and only the callback matters here.
        run(0.2f);
        if (c.destroyScript) engine->scene()->destroy(panel.object());
        run(0.2f);  // a destroyed object is freed at the end of its frame
        EXPECT_EQ(calls, 0) << "not before the tween ends";
        run(0.5f);
        EXPECT_EQ(calls, c.calls);
        const auto errors = engine->log().texts(LogLevel::Error);
        // Fatal on a mismatch, so errors[0] below is never read from an empty list.
        ASSERT_EQ(errors.size(), c.errors);
        if (c.errors) {
            EXPECT_NE(errors[0].find("MenuPanel"), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find("panel has no body"), std::string::npos) << errors[0];
        }
        // The log outlives each case; clearing it keeps c.errors a count for one case alone.
        engine->log().clearEntries();
        // When the case destroyed the script, panel is already a dangling reference and must not
        // be touched.
        if (!c.destroyScript) engine->scene()->destroy(panel.object());
        run(0.05f);
    }
}

TEST_F(TweenTest, CallbackMayStartTheNextTween) {
    // A chain built from callbacks: the new tween starts on the next frame, not this one.
    tweens->move(*obj, {10, 0, 0}, 0.5f).ease(Ease::Linear).onComplete([&] {
        tweens->move(*obj, {0, 0, 0}, 0.5f).ease(Ease::Linear);
    });
    run(0.5f);
    // Had the new tween advanced in the frame that started it, x would already be 9.
    EXPECT_FLOAT_EQ(x(), 10);
    // Five frames are half of the second tween, which runs from 10 back to 0.
    run(0.25f);
    EXPECT_NEAR(x(), 5, 1e-3f);
}

}  // namespace
