#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/curve.h"
#include "engine/content/assets.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"

namespace {

using engine::Animator;

// Counts the clip events its object's animator calls.
struct Receiver : engine::Script, engine::AnimationEventReceiver {
    std::vector<std::string> calls;
    void OnAnimationEvent(const std::string& function) override { calls.push_back(function); }
};

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::EngineConfig cfg;
        cfg.contentDir = std::filesystem::path(MERGEFRONT_TEST_CONTENT_DIR) / "animation";
        cfg.dataDir = std::filesystem::temp_directory_path() / "mergefront-animation-test";
        cfg.consoleLog = false;
        eng = std::make_unique<engine::Engine>(cfg);
        engine::InstallAnimation(*eng);
        ASSERT_TRUE(eng->loadSceneNow("Stage"));
        knight = eng->scene()->find("Knight");
        ASSERT_NE(knight, nullptr);
        animator = knight->getComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        receiver = &knight->addComponent<Receiver>();
    }
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) eng->frame(dt);
    }
    int count(const std::string& function) const {
        return static_cast<int>(
            std::count(receiver->calls.begin(), receiver->calls.end(), function));
    }
    engine::AnimatorController& controller(const char* id, const char* json) {
        return eng->assets().put(
            id, engine::AnimatorController::FromJson(engine::Json::parse(json), id, eng->assets()));
    }
    bool warned(const std::string& part) const {
        int n = 0;
        for (auto& e : eng->log().entries())
            if (e.level == engine::LogLevel::Warning && e.text.find(part) != std::string::npos) ++n;
        return n == 1;
    }

    std::unique_ptr<engine::Engine> eng;
    engine::SceneObject* knight = nullptr;
    Animator* animator = nullptr;
    Receiver* receiver = nullptr;
};

TEST_F(AnimationTest, ContentSetsControllerAndAvatar) {
    ASSERT_NE(animator->controller(), nullptr);
    EXPECT_EQ(animator->controller()->id(), "Unit");
    ASSERT_NE(animator->avatar, nullptr);
    EXPECT_EQ(animator->avatar->model, "knight");
    eng->frame(0.1f);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_NEAR(animator->normalizedTime(), 0.1f, 1e-5f);
}

TEST_F(AnimationTest, LoopingEventFiresOncePerCrossing) {
    // Attack loops every 0.5 s with its event at 0.25 s.
    struct Case {
        const char* name;
        int frames;
        float dt;
        int expected;
    };
    for (const Case& c : {Case{"small frames", 10, 0.1f, 2},   // 0.25, 0.75 in 1.0 s
                          Case{"one long frame", 1, 1.3f, 3},  // 0.25, 0.75, 1.25
                          Case{"frame ends on it", 1, 0.25f, 1}, Case{"just short", 1, 0.24f, 0}}) {
        SCOPED_TRACE(c.name);
        receiver->calls.clear();
        animator->play("Idle");
        animator->setBool("Attack", true);
        eng->frame(0);  // takes the transition: Attack at time 0
        ASSERT_EQ(animator->currentStateName(), "Attack");
        frames(c.frames, c.dt);
        EXPECT_EQ(count("DealMeleeDamage"), c.expected);
    }
}

TEST_F(AnimationTest, EventsAtTheEdgesOfALoopFireOncePerPass) {
    // Two loops of 0.5 s: Start with events at 0 and 1/16 s, End with one at its very end.
    // Every time step here is exact in binary, so 3 s of playback meets each event on known
    // times: 0 s every 0.5 s from 0 (7), 1/16 s from 1/16 (6), the end every 0.5 s from 0.5 (6).
    animator->setController(&controller("Edges", R"({
      "parameters": [],
      "states": [
        {"name": "Start", "clip": {"name": "start", "length": 0.5, "loop": true,
           "events": [{"time": 0.0625, "function": "Early"}, {"time": 0, "function": "Zero"}]}},
        {"name": "End", "clip": {"name": "end", "length": 0.5, "loop": true,
           "events": [{"time": 0.5, "function": "Last"}]}}]})"));
    struct Case {
        const char* state;
        float dt;
        int frames;
    };
    for (const Case& c : {Case{"Start", 0.125f, 24},
                          Case{"Start", 0.375f, 8},  // frames that step over a loop's start
                          Case{"Start", 0.5f, 6},    // frames that end on one
                          Case{"Start", 3, 1},       // one frame of six loops
                          Case{"End", 0.125f, 24}, Case{"End", 0.375f, 8}, Case{"End", 3, 1}}) {
        SCOPED_TRACE(testing::Message() << c.state << ", " << c.frames << " frames of " << c.dt);
        receiver->calls.clear();
        animator->play(c.state);
        frames(c.frames, c.dt);
        ASSERT_FLOAT_EQ(animator->stateTime(), 3.0f);
        if (c.state == std::string("Start")) {
            EXPECT_EQ(count("Zero"), 7);
            EXPECT_EQ(count("Early"), 6);
        } else {
            EXPECT_EQ(count("Last"), 6);
        }
    }
}

TEST_F(AnimationTest, ExitTimesWaitForTheirConditionsAndConditionsForTheirExitTimes) {
    // Idle goes to Wave at half its clip, once "Go" is set; "Stuck" asks "Go" to be both.
    animator->setController(&controller("Waves", R"({
      "parameters": [{"name": "Go", "type": "bool"}, {"name": "Poke", "type": "trigger"}],
      "states": [{"name": "Idle", "clip": {"name": "idle", "length": 1, "loop": true}},
                 {"name": "Wave", "clip": {"name": "wave", "length": 1}},
                 {"name": "Stuck", "clip": {"name": "stuck", "length": 1}}],
      "transitions": [
        {"from": "Idle", "to": "Wave", "exitTime": 0.5, "conditions": [{"parameter": "Go"}]},
        {"from": "Idle", "to": "Stuck", "conditions": [{"parameter": "Go", "equals": true},
                                                       {"parameter": "Go", "equals": false}]},
        {"from": "Wave", "to": "Idle", "conditions": [{"parameter": "Poke"}]}]})"));
    // Set early: nothing changes until playback reaches the exit time, then it goes at once,
    // mid-frame, and the rest of the frame plays in Wave.
    animator->setBool("Go", true);
    frames(3, 0.125f);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_TRUE(animator->resting()) << "nothing can happen before the exit time";
    eng->frame(0.25f);
    EXPECT_EQ(animator->currentStateName(), "Wave");
    EXPECT_FLOAT_EQ(animator->stateTime(), 0.125f);
    // Past the exit time with the condition false: it goes as soon as the condition holds.
    animator->setTrigger("Poke");
    animator->setBool("Go", false);
    eng->frame(0.125f);
    ASSERT_EQ(animator->currentStateName(), "Idle");
    frames(6, 0.125f);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_FALSE(animator->resting()) << "past its exit time a transition may be ready any frame";
    animator->setBool("Go", true);
    eng->frame(0.125f);
    EXPECT_EQ(animator->currentStateName(), "Wave");
    EXPECT_FLOAT_EQ(animator->stateTime(), 0.125f) << "taken at the start of the frame";
}

// An animator that only plays on is moved on without being read; its times, states and events
// stay exactly those of one advanced in full every frame (the twin, woken before each frame),
// through loops, clip events, exit times, parameters and speeds set while it rests.
TEST_F(AnimationTest, ARestingAnimatorPlaysExactlyAsOneAdvancedInFull) {
    engine::SceneObject& twinObject = eng->scene()->createObject("Twin");
    auto& twin = twinObject.addComponent<Animator>();
    auto& twinHeard = twinObject.addComponent<Receiver>();
    twin.setController(animator->controller());
    const Animator::ParameterId nudge = Animator::parameter("Nudge");  // no transition reads it
    const float steps[] = {1.0f / 60, 0.013f, 0.021f, 1.0f / 30, 0.007f};
    int frame = 0, rested = 0;
    auto play = [&](int n) {
        for (int i = 0; i < n; ++i, ++frame) {
            twin.setBool(nudge, true);  // woken: its next advance is a full one
            twin.setBool(nudge, false);
            ASSERT_FALSE(twin.resting());
            eng->frame(steps[frame % 5]);
            rested += animator->resting();
            SCOPED_TRACE(frame);
            ASSERT_EQ(animator->currentStateName(), twin.currentStateName());
            ASSERT_EQ(animator->stateTime(), twin.stateTime());
            ASSERT_EQ(animator->normalizedTime(), twin.normalizedTime());
        }
    };
    auto both = [&](auto&& f) {
        f(*animator);
        f(twin);
    };
    play(200);  // Idle, a loop without events, for seconds
    both([](Animator& a) { a.setBool("Attack", true); });
    play(300);  // the attack loop and its events
    both([](Animator& a) { a.setSpeed(1.7f); });
    play(100);
    both([](Animator& a) { a.setBool("Attack", false); });
    play(20);
    both([](Animator& a) { a.setTrigger("Hurt"); });
    play(60);  // the hit, left at its exit time
    ASSERT_EQ(animator->currentStateName(), "Idle");
    EXPECT_GT(count("DealMeleeDamage"), 10);
    EXPECT_EQ(receiver->calls, twinHeard.calls);
    // Resting at the end of a frame, it starts the next from its quiet entry.
    EXPECT_GT(rested, frame * 3 / 4) << "the tested animator rests between its events";
}

TEST_F(AnimationTest, TimeScaleAndSpeedScaleTheAttackRate) {
    struct Case {
        float timeScale;
        float speed;
        int expected;  // events in 20 frames of 0.05 s unscaled (1 s)
    };
    for (const Case& c :
         {Case{1, 1, 2}, Case{2, 1, 4}, Case{0.5f, 1, 1}, Case{0, 1, 0}, Case{1, 2, 4}}) {
        SCOPED_TRACE(testing::Message() << "timeScale " << c.timeScale << " speed " << c.speed);
        receiver->calls.clear();
        animator->play("Attack");
        animator->setBool("Attack", true);
        animator->setSpeed(c.speed);
        eng->time().timeScale = c.timeScale;
        frames(20, 0.05f);
        EXPECT_EQ(count("DealMeleeDamage"), c.expected);
    }
}

TEST_F(AnimationTest, TransitionsOnBoolsTriggersAndExitTime) {
    animator->setTrigger("Hurt");
    eng->frame(0.1f);
    EXPECT_EQ(animator->currentStateName(), "Hit");
    EXPECT_EQ(count("Flinch"), 1) << "an event at time 0 fires on entering";
    // Hit leaves at its end (0.4 s) and the rest of the frame plays on in Idle.
    eng->frame(0.35f);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_NEAR(animator->stateTime(), 0.05f, 1e-4f);
    EXPECT_EQ(count("Flinch"), 1);
    // The trigger was consumed: Idle does not go back to Hit.
    eng->frame(0.1f);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    // A trigger reset before it is used does nothing.
    animator->setTrigger("Hurt");
    animator->resetTrigger("Hurt");
    eng->frame(0.1f);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    // Any-state transitions win, and do not restart the state they lead to.
    animator->setBool("Attack", true);
    animator->setTrigger("Die");
    eng->frame(0.1f);
    EXPECT_EQ(animator->currentStateName(), "Death");
    frames(30, 0.1f);
    EXPECT_EQ(animator->currentStateName(), "Death");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 1.0f) << "a non-looping clip holds at its end";
}

TEST_F(AnimationTest, UnknownParametersWarnOnceAndDoNotBreak) {
    animator->setBool("Atack", true);
    animator->setBool("Atack", true);
    EXPECT_FALSE(animator->getBool("Atack"));
    animator->setTrigger("Attack");  // a bool, not a trigger
    animator->setTrigger("Attack");
    eng->frame(0.1f);
    EXPECT_TRUE(warned("no parameter 'Atack'"));
    EXPECT_TRUE(warned("'Attack' is a bool, not a trigger"));
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimationTest, ParameterIdsReachTheNamedParameterOfEveryController) {
    const Animator::ParameterId attack = Animator::parameter("Attack");
    const Animator::ParameterId hurt = Animator::parameter("Hurt");
    EXPECT_EQ(Animator::parameter("Attack").id, attack.id) << "a name keeps its id";
    EXPECT_NE(hurt.id, attack.id);
    // The same names in another order: ids do not depend on where a parameter stands.
    auto* unit = eng->assets().get<engine::AnimatorController>("Unit");
    auto& reversed = eng->assets().put(
        "Reversed", engine::AnimatorController::FromJson(engine::Json::parse(R"({
          "parameters": [{"name": "Hurt", "type": "trigger"}, {"name": "Attack", "type": "bool"}],
          "states": [{"name": "Idle", "clip": {"name": "idle", "length": 1, "loop": true}},
                     {"name": "Attack", "clip": {"name": "attack", "length": 1, "loop": true}},
                     {"name": "Hit", "clip": {"name": "hit", "length": 0.4}}],
          "transitions": [
            {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "Attack"}]},
            {"from": "Any", "to": "Hit", "conditions": [{"parameter": "Hurt"}]}]})"),
                                                         "Reversed", eng->assets()));
    for (engine::AnimatorController* c : {unit, &reversed}) {
        SCOPED_TRACE(c->id());
        animator->setController(c);
        animator->setBool(attack, true);
        EXPECT_TRUE(animator->getBool(attack));
        EXPECT_TRUE(animator->getBool("Attack")) << "an id and its name are one parameter";
        eng->frame(0.1f);
        EXPECT_EQ(animator->currentStateName(), "Attack");
        animator->setBool(attack, false);
        animator->setTrigger(hurt);
        animator->resetTrigger(hurt);
        eng->frame(0.1f);
        EXPECT_NE(animator->currentStateName(), "Hit") << "a reset trigger is not taken";
        animator->setTrigger(hurt);
        eng->frame(0.1f);
        EXPECT_EQ(animator->currentStateName(), "Hit");
    }
}

TEST_F(AnimationTest, WrongParameterIdsWarnOnceNamingTheParameterAndController) {
    const Animator::ParameterId typo = Animator::parameter("Atack");
    const Animator::ParameterId attack = Animator::parameter("Attack");
    for (int i = 0; i < 3; ++i) {
        animator->setBool(typo, true);
        EXPECT_FALSE(animator->getBool(typo));
        animator->setTrigger(attack);  // a bool, not a trigger
        eng->frame(0.1f);
    }
    EXPECT_TRUE(warned("object 'Knight': Animator has no parameter 'Atack' (controller 'Unit')"));
    EXPECT_TRUE(warned("'Attack' is a bool, not a trigger (controller 'Unit')"));
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimationTest, SwappingControllerAndAvatarAtRunTime) {
    animator->setBool("Attack", true);
    eng->frame(0.1f);
    ASSERT_EQ(animator->currentStateName(), "Attack");
    animator->setController(eng->assets().get<engine::AnimatorController>("Gun"));
    EXPECT_EQ(animator->currentStateName(), "Fire");
    animator->setAvatar(eng->assets().get<engine::Avatar>("Ogre"));
    frames(6, 0.1f);  // 0.6 s of a 0.3 s loop with its event at 0.1 s
    EXPECT_EQ(count("DealHitscanDamage"), 2);
    EXPECT_EQ(animator->avatar->model, "ogre");
    // Swapping back restarts the same way.
    animator->setController(eng->assets().get<engine::AnimatorController>("Unit"));
    eng->frame(0.1f);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_FALSE(animator->getBool("Attack")) << "parameters start over at their defaults";
}

TEST_F(AnimationTest, DisabledOrInactiveAnimatorsHoldStill) {
    animator->play("Attack");
    animator->setEnabled(false);
    frames(10, 0.1f);
    EXPECT_EQ(animator->stateTime(), 0.0f);
    animator->setEnabled(true);
    receiver->setEnabled(false);  // a disabled receiver is not called
    frames(10, 0.1f);
    EXPECT_NEAR(animator->stateTime(), 1.0f, 1e-4f);
    EXPECT_TRUE(receiver->calls.empty());
    knight->setActive(false);
    frames(10, 0.1f);
    EXPECT_NEAR(animator->stateTime(), 1.0f, 1e-4f);
}

// A controller built in code plays once it is resolved. Before that, every animator given it
// plays nothing, the log says why once, and the shared controller is left as it was.
TEST_F(AnimationTest, ControllerBuiltInCodePlaysOnceResolved) {
    auto& built = eng->assets().put("Built", std::make_unique<engine::AnimatorController>());
    built.states = {{"Idle", {"idle", 1, true, {}}, 1}, {"Run", {"run", 1, true, {}}, 1}};
    built.parameters = {{"Run", "bool", false}};
    built.transitions = {{"Idle", "Run", {{"Run", true}}}};
    Animator& second = eng->scene()->createObject("Squire").addComponent<Animator>();
    for (Animator* a : {animator, &second}) a->setController(&built);
    frames(3, 0.1f);
    for (Animator* a : {animator, &second}) EXPECT_EQ(a->currentStateName(), "");
    EXPECT_TRUE(built.plans.empty()) << "an animator built the shared controller's tables";
    int errors = 0;
    for (auto& e : eng->log().entries())
        if (e.level == engine::LogLevel::Error &&
            e.text.find("controller 'Built' was built in code and never resolved") !=
                std::string::npos)
            ++errors;
    EXPECT_EQ(errors, 1);

    built.resolve();
    animator->setBool("Run", true);
    frames(1, 0.1f);
    EXPECT_EQ(animator->currentStateName(), "Run");
    EXPECT_EQ(second.currentStateName(), "Idle");
}

TEST_F(AnimationTest, BrokenControllerFileNamesTheProblem) {
    try {
        eng->assets().get<engine::AnimatorController>("Broken");
        FAIL() << "expected a content error";
    } catch (const engine::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("animator 'Broken'"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("unknown parameter 'Atack'"), std::string::npos)
            << e.what();
    }
    // An animator holds a controller's parameters in one word: more than it holds is refused.
    std::string many = R"({"states": [{"name": "Idle", "clip": {"name": "idle"}}], "parameters": [)";
    for (int i = 0; i < 65; ++i) many += (i ? ", " : "") + ("{\"name\": \"P" + std::to_string(i) + "\"}");
    many += "]}";
    try {
        controller("Crowded", many.c_str());
        FAIL() << "expected a content error";
    } catch (const engine::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("animator 'Crowded': 65 parameters, at most 64"),
                  std::string::npos)
            << e.what();
    }
}

// ---- curves ----

engine::AnimationCurve ReadCurve(const char* json) {
    engine::Assets assets(".");
    engine::RecordLoadContext ctx(assets, "test curve");
    engine::AnimationCurve c;
    engine::FieldCodec<engine::AnimationCurve>::Read(engine::Json::parse(json), c, ctx);
    return c;
}

TEST(AnimationCurve, EvaluatesAtBetweenAndOutsideKeys) {
    // Flat tangents: a smoothstep from 0 to 10 over [1, 3]; then a line of slope 5 to (4, 15)
    // written out of order; then a step to 0 at 5.
    const auto c =
        ReadCurve(R"({"keys": [[4, 15, 5, "inf"], [1, 0, 0, 0], [3, 10, 0, 5], [5, 0]]})");
    struct Case {
        float t, value;
    };
    for (const Case& k : {Case{1, 0}, Case{3, 10}, Case{4, 15}, Case{5, 0},  // at keys
                          Case{2, 5}, Case{1.5f, 1.5625f},                   // smoothstep
                          Case{3.5f, 12.5f},                                 // the line
                          Case{4.5f, 15},                                    // step holds
                          Case{-10, 0}, Case{0.999f, 0}, Case{100, 0}}) {    // clamped
        EXPECT_NEAR(c.Evaluate(k.t), k.value, 1e-4f) << "t = " << k.t;
    }
    EXPECT_FLOAT_EQ(c.lastKeyTime(), 5);
    // Written back with the same keys, in time order.
    EXPECT_EQ(
        engine::FieldCodec<engine::AnimationCurve>::Write(c).dump(),
        R"({"keys":[[1.0,0.0,0.0,0.0],[3.0,10.0,0.0,5.0],[4.0,15.0,5.0,"inf"],[5.0,0.0,0.0,0.0]]})");
}

TEST(AnimationCurve, DegenerateCurvesAndBadContent) {
    EXPECT_EQ(engine::AnimationCurve().Evaluate(1), 0);
    EXPECT_EQ(engine::AnimationCurve().lastKeyTime(), 0);
    EXPECT_EQ(ReadCurve(R"({"keys": [[2, 7]]})").Evaluate(0), 7);
    const auto line = engine::AnimationCurve::Linear(0, 1, 2, 5);
    EXPECT_NEAR(line.Evaluate(0.5f), 2, 1e-5f);
    for (const char* bad : {R"([[0, 1]])", R"({"keys": [[0]]})", R"({"keys": [[0, "x"]]})",
                            R"({"keys": [], "extra": 1})"}) {
        EXPECT_THROW(ReadCurve(bad), engine::ContentError) << bad;
    }
}

}  // namespace
