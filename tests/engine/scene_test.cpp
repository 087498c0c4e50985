// The scene runtime: transforms, lookups, the frame's callback order, deferred destroy and
// scene loads, wait routines, the fixed-step accumulator, templates and content errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/content/template.h"
#include "engine/content/assets.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/camera.h"
#include "engine/scene/object_ref.h"
#include "engine/scene/object_table.h"
#include "engine/scene/registry.h"

using namespace engine;

namespace {

std::vector<std::string> g_calls;

// Records its callbacks as "label:Callback"; throws in the callback named by `throwIn`.
class Recorder : public Script {
public:
    std::string label;
    SceneObject* target = nullptr;
    std::string throwIn;
    // Run after noting the callback.
    std::function<void()> onStart, onUpdate;
    static void Fields(FieldList<Recorder>& f) {
        f("label", &Recorder::label)("target", &Recorder::target)("throwIn", &Recorder::throwIn);
    }
    void note(const char* what) {
        g_calls.push_back(label + ":" + what);
        if (throwIn == what) throw std::runtime_error("boom in " + label);
    }
    void Start() override {
        note("Start");
        if (onStart) onStart();
    }
    void Update() override {
        note("Update");
        if (onUpdate) onUpdate();
    }
    void FixedUpdate() override { note("FixedUpdate"); }
    void OnDestroy() override { note("OnDestroy"); }
    void sleep() { sleepUpdate(); }
    void sleepOn(UpdateGate& gate, unsigned long long seen) { sleepUpdate(gate, seen); }
    void OnApplicationQuit() override { note("Quit"); }
};

// Notes its OnDisable as "name:OnDisable", then runs `onDisable`.
class Leaver : public Script {
public:
    std::function<void()> onDisable;
    void OnDisable() override {
        g_calls.push_back(object().name() + ":OnDisable");
        if (onDisable) onDisable();
    }
};

// Script types overriding some of the frame's callbacks, in each way a type can.
class Ticker : public Script {
public:
    std::string label = "ticker";
    void Update() override { g_calls.push_back(label + ":Update"); }
};
class InheritedTicker : public Ticker {};
class QuietTicker : public Script {
    void Update() override { g_calls.push_back("quiet:Update"); }

protected:
    void FixedUpdate() override { g_calls.push_back("quiet:FixedUpdate"); }
};
class Idle : public Script {
public:
    void OnTriggerEnter(Collider&) override {}
};

// Records the engine's service stages.
class StageProbe : public Service {
public:
    void fixedStep(float) override { g_calls.push_back("service:fixedStep"); }
    void input() override { g_calls.push_back("service:input"); }
    void lateUpdate(float) override { g_calls.push_back("service:lateUpdate"); }
    void animate(float) override { g_calls.push_back("service:animate"); }
    void render() override { g_calls.push_back("service:render"); }
};

std::vector<std::string> Only(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& c : g_calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ComponentRegistry::Global().add<Recorder>("Recorder");
        g_calls.clear();
        EngineConfig cfg;
        cfg.contentDir = std::filesystem::path(MERGEFRONT_TEST_CONTENT_DIR) / "core";
        cfg.dataDir = std::filesystem::temp_directory_path() / "mergefront-scene-test";
        cfg.consoleLog = false;
        engine = std::make_unique<Engine>(cfg);
    }
    Scene& load(int index = 0) {
        EXPECT_TRUE(engine->loadSceneNow(index));
        g_calls.clear();
        return *engine->scene();
    }
    std::unique_ptr<Engine> engine;
};

void ExpectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(SceneTest, ReparentingKeepsWorldPoseOrLocalValuesAsAsked) {
    Scene& s = load();
    SceneObject& parent = s.createObject("Parent");
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});

    SceneObject& kept = s.createObject("Kept");
    kept.transform().setPosition({10, 0, 5});
    kept.transform().setParent(&parent.transform(), true);
    ExpectNear(kept.transform().position(), {10, 0, 5});
    ExpectNear(kept.transform().lossyScale(), {1, 1, 1});
    // Rotated 90 degrees about y, +z of the world is -x of the parent; scale 2 halves the distance.
    ExpectNear(kept.transform().localPosition(), {-2.5f, 0, 0});

    SceneObject& local = s.createObject("Local");
    local.transform().setLocalPosition({0, 0, 1});
    local.transform().setParent(&parent.transform(), false);
    ExpectNear(local.transform().localPosition(), {0, 0, 1});
    ExpectNear(local.transform().position(), {12, 0, 0});

    // Detaching with the world pose kept leaves the object where it was.
    local.transform().detach(true);
    ExpectNear(local.transform().position(), {12, 0, 0});
    EXPECT_EQ(local.transform().parent(), nullptr);
    // An object cannot become a child of its own descendant.
    EXPECT_FALSE(parent.transform().setParent(&kept.transform()));
    EXPECT_EQ(parent.transform().child(0).object().name(), "Kept");
}

// World values computed afresh by walking up the parents, to hold the kept ones against.
Mat4 WalkedWorld(const Transform& t) {
    const Mat4 local = glm::translate(Mat4(1), t.localPosition()) *
                       glm::mat4_cast(t.localRotation()) * glm::scale(Mat4(1), t.localScale());
    return t.parent() ? WalkedWorld(*t.parent()) * local : local;
}
Quat WalkedRotation(const Transform& t) {
    return t.parent() ? glm::normalize(WalkedRotation(*t.parent()) * t.localRotation())
                      : t.localRotation();
}

TEST_F(SceneTest, WorldPosesFollowEveryChangeAboveThemHoweverOftenTheyAreRead) {
    Scene& s = load();
    SceneObject& root = s.createObject("Root");
    SceneObject& other = s.createObject("Other");
    SceneObject& mid = s.createObject("Mid", &root.transform());
    SceneObject& leaf = s.createObject("Leaf", &mid.transform());
    Transform &r = root.transform(), &o = other.transform(), &m = mid.transform(),
              &l = leaf.transform();
    m.setLocalPosition({0, 0, 2});
    l.setLocalPosition({1, 0, 0});
    o.setPosition({-4, 1, 0});

    struct Step {
        const char* what;
        void (*change)(Transform& r, Transform& o, Transform& m, Transform& l);
    } steps[] = {
        {"grandparent moved", [](Transform& r, Transform&, Transform&, Transform&) {
             r.setPosition({5, 0, 0});
         }},
        {"grandparent moved again in the same frame",
         [](Transform& r, Transform&, Transform&, Transform&) { r.setPosition({6, 0, 1}); }},
        {"grandparent turned", [](Transform& r, Transform&, Transform&, Transform&) {
             r.setEulerAngles({0, 90, 0});
         }},
        {"parent scaled", [](Transform&, Transform&, Transform& m, Transform&) {
             m.setLocalScale({2, 1, 3});
         }},
        {"leaf placed in the world", [](Transform&, Transform&, Transform&, Transform& l) {
             l.setPosition({0, 2, 0});
         }},
        {"leaf turned in the world", [](Transform&, Transform&, Transform&, Transform& l) {
             l.setRotation(QuatFromEuler({30, 0, 0}));
         }},
        {"parent moved under another root keeping its pose",
         [](Transform&, Transform& o, Transform& m, Transform&) { m.setParent(&o, true); }},
        {"that root moved", [](Transform&, Transform& o, Transform&, Transform&) {
             o.setPosition({0, 0, -7});
         }},
        {"parent moved back keeping its local values",
         [](Transform& r, Transform&, Transform& m, Transform&) { m.setParent(&r, false); }},
        {"leaf detached keeping its pose", [](Transform&, Transform&, Transform&, Transform& l) {
             l.detach(true);
         }},
        {"leaf under the other root keeping its local values",
         [](Transform&, Transform& o, Transform&, Transform& l) { l.setParent(&o, false); }},
    };
    // Whoever watches the leaf hears of each change once, however many parts of it there are.
    struct Watcher : TransformWatcher {
        int told = 0;
        void worldPoseChanged(Transform&) override { ++told; }
    } watcher;
    l.setWatcher(&watcher);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Read first, so that every value is kept from before the change.
        for (const Transform* t : {&r, &o, &m, &l}) (void)t->localToWorld();
        const unsigned long long before = l.version();
        watcher.told = 0;
        step.change(r, o, m, l);
        EXPECT_NE(l.version(), before) << "the leaf's version follows any change above it";
        EXPECT_EQ(watcher.told, 1);
        for (const Transform* t : {&r, &o, &m, &l})
            EXPECT_EQ(Transform::VersionAt(t->versionSlot()), t->version())
                << "the version table has " << t->object().name() << "'s version";
        // The leaf is read before its parents, and twice.
        for (int read = 0; read < 2; ++read)
            for (const Transform* t : {&l, &m, &r, &o}) {
                SCOPED_TRACE(t->object().name());
                const Mat4 want = WalkedWorld(*t);
                const Mat4 got = t->localToWorld();
                for (int c = 0; c < 4; ++c)
                    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[c][k], want[c][k], 1e-4f);
                ExpectNear(t->position(), Vec3(want[3]));
                const Quat q = t->rotation(), wq = WalkedRotation(*t);
                EXPECT_NEAR(std::abs(glm::dot(q, wq)), 1.0f, 1e-5f);
                ExpectNear(t->inverseTransformPoint(t->transformPoint({1, 2, 3})), {1, 2, 3});
            }
    }
    // Until the leaf is read again, a change is not told again; nor is a value it already has.
    watcher.told = 0;
    o.setPosition({1, 1, 1});
    o.setPosition({2, 1, 1});
    EXPECT_EQ(watcher.told, 1);
    (void)l.position();
    o.setPosition({2, 1, 1});
    EXPECT_EQ(watcher.told, 1);
    l.setWatcher(nullptr);
    o.setPosition({3, 1, 1});
    EXPECT_EQ(watcher.told, 1);
}

TEST_F(SceneTest, EulerAnglesApplyZThenXThenY) {
    struct Case {
        Vec3 euler;
        Vec3 forward;  // where +z ends up
        Vec3 up;       // where +y ends up
    };
    const Case cases[] = {
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},
        {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},
        // z first (up turns to -x), then x (forward pitches down), then y (turn right).
        {{90, 90, 0}, {0, -1, 0}, {1, 0, 0}},
        {{0, 90, 90}, {1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        Quat q = QuatFromEuler(c.euler);
        ExpectNear(q * kForward, c.forward);
        ExpectNear(q * kUp, c.up);
        ExpectNear(QuatFromEuler(EulerFromQuat(q)) * kForward, c.forward);
    }
}

TEST_F(SceneTest, LookAtPointsForwardAtTheTarget) {
    Scene& s = load();
    SceneObject& o = s.createObject("Looker");
    o.transform().setPosition({1, 2, 3});
    o.transform().lookAt({1, 2, 13});
    ExpectNear(o.transform().forward(), {0, 0, 1});
    o.transform().lookAt({11, 2, 3});
    ExpectNear(o.transform().forward(), {1, 0, 0});
    ExpectNear(o.transform().up(), {0, 1, 0});
    o.transform().lookAt({1, -8, 3});  // straight down: no NaN, forward still right
    ExpectNear(o.transform().forward(), {0, -1, 0});
}

TEST_F(SceneTest, LookupsSeeActiveObjectsInSceneOrder) {
    Scene& s = load();
    SceneObject* root = s.find("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(s.find("Deep"), nullptr) << "objects under an inactive parent are not found by name";
    EXPECT_NE(s.findByPath("Root/Hidden/Deep"), nullptr);
    EXPECT_EQ(s.findWithTag("MainCamera"), s.find("Shown"));

    // In children: pre-order from the object itself; inactive branches only when asked.
    EXPECT_EQ(root->getComponentInChildren<Recorder>()->label, "root");
    std::vector<std::string> active, all;
    for (auto* r : root->getComponentsInChildren<Recorder>()) active.push_back(r->label);
    for (auto* r : root->getComponentsInChildren<Recorder>(true)) all.push_back(r->label);
    EXPECT_EQ(active, (std::vector<std::string>{"root", "shown"}));
    EXPECT_EQ(all, (std::vector<std::string>{"root", "deep", "shown"}));

    // In parents: nearest first, starting with the object itself.
    SceneObject* deep = s.findByPath("Root/Hidden/Deep");
    EXPECT_EQ(deep->getComponentInParent<Recorder>()->label, "deep");
    SceneObject& bare = s.createObject("Bare", &deep->transform());
    EXPECT_EQ(bare.getComponentInParent<Recorder>()->label, "deep");

    std::vector<std::string> sceneOrder;
    for (auto* r : s.findObjectsOfType<Recorder>()) sceneOrder.push_back(r->label);
    EXPECT_EQ(sceneOrder, (std::vector<std::string>{"root", "shown", "unit", "overridden"}));
    EXPECT_EQ(s.findObjectOfType<Camera>(), s.find("Shown")->getComponent<Camera>());
}

// Roots that leave (destroyed, parented) leave holes that are closed up later: the order seen
// through roots(), siblingIndex and lookups must not show them.
TEST_F(SceneTest, RootsKeepSceneOrderAsRootsComeAndGo) {
    Scene& s = load();
    std::vector<SceneObject*> r;
    for (const char* name : {"R0", "R1", "R2", "R3", "R4", "R5"}) r.push_back(&s.createObject(name));
    auto names = [&] {
        std::string out;
        for (Transform* t : s.roots()) {
            EXPECT_EQ(s.roots()[t->siblingIndex()], t) << t->object().name();
            out += t->object().name() + " ";
        }
        return out;
    };
    ASSERT_EQ(names(), "Root PlacedUnit R0 R1 R2 R3 R4 R5 ");
    s.destroy(*r[1]);
    r[3]->transform().setParent(&r[0]->transform());
    EXPECT_EQ(names(), "Root PlacedUnit R0 R1 R2 R4 R5 ") << "R1 stays until the frame ends";
    engine->frame(0.02f);
    EXPECT_EQ(names(), "Root PlacedUnit R0 R2 R4 R5 ");
    r[2]->transform().setParent(&r[0]->transform());
    r[5]->transform().setSiblingIndex(1);
    EXPECT_EQ(names(), "Root R5 PlacedUnit R0 R4 ");
    r[3]->transform().setParent(nullptr);
    s.createObject("R6");
    EXPECT_EQ(names(), "Root R5 PlacedUnit R0 R4 R3 R6 ");
    r[4]->transform().setParent(&r[0]->transform());
    EXPECT_EQ(s.find("R6"), &s.roots().back()->object());
    EXPECT_EQ(names(), "Root R5 PlacedUnit R0 R3 R6 ");
}

TEST_F(SceneTest, TemplatesAndOverridesResolveReferencesToTheirOwnParts) {
    Scene& s = load();
    SceneObject* placed = s.find("PlacedUnit");
    ASSERT_NE(placed, nullptr);
    auto* unit = placed->getComponent<Recorder>();
    ASSERT_NE(unit->target, nullptr);
    EXPECT_EQ(unit->target, &placed->transform().child(0).object());
    // The override set the field on the template's existing script, it did not add one.
    auto body = unit->target->getComponents<Recorder>();
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0]->label, "overridden");
    ExpectNear(placed->transform().position(), {5, 0, 0});
    // A reference in the scene file names the scene's own object.
    EXPECT_EQ(s.find("Root")->getComponent<Recorder>()->target, s.findByPath("Root/Hidden/Deep"));

    const Template& t = *engine->assets().get<Template>("Unit");
    SceneObject& a = s.instantiate(t, {1, 0, 0}, QuatFromEuler({0, 90, 0}));
    SceneObject& b = s.instantiate(t, {2, 0, 0}, Quat(1, 0, 0, 0), &a.transform());
    EXPECT_EQ(a.getComponent<Recorder>()->target, &a.transform().child(0).object());
    EXPECT_EQ(b.getComponent<Recorder>()->target, &b.transform().child(0).object());
    EXPECT_EQ(b.transform().parent(), &a.transform());
    ExpectNear(b.transform().position(), {2, 0, 0});
    ExpectNear(a.transform().child(0).position(), {1, 1, 0});
}

TEST_F(SceneTest, FrameRunsItsStagesInTheDocumentedOrder) {
    engine->addService<StageProbe>();
    Scene& s = load();
    SceneObject& o = s.createObject("Late");
    auto& r = o.addComponent<Recorder>();
    r.label = "late";
    r.StartWait(0.0f, [] { g_calls.push_back("late:wait"); });
    engine->frame(0.02f);
    std::vector<std::string> late = Only("late:");
    std::vector<std::string> order;
    for (auto& c : g_calls)
        if (c.rfind("late:", 0) == 0 || c.rfind("service:", 0) == 0) order.push_back(c);
    EXPECT_EQ(order, (std::vector<std::string>{"service:fixedStep", "service:input", "late:Start",
                                               "late:Update", "late:wait", "service:lateUpdate",
                                               "service:animate", "service:render"}));
    // First-frame callbacks are not repeated; inactive objects get none.
    g_calls.clear();
    engine->frame(0.02f);
    EXPECT_EQ(Only("late:"), (std::vector<std::string>{"late:FixedUpdate", "late:Update"}));
    EXPECT_TRUE(Only("deep:").empty());
    o.setActive(false);
    g_calls.clear();
    engine->frame(0.02f);
    EXPECT_TRUE(Only("late:").empty());
}

// A script type that overrides Update or FixedUpdate is called for it however it is made and
// whatever the override's access; one that overrides neither is in no per-frame pass.
TEST_F(SceneTest, ScriptsGetTheFrameCallbacksTheirTypeOverrides) {
    ComponentRegistry::Global().add<Ticker>("Ticker");
    static const std::string kUnregistered = "Unregistered";
    struct Case {
        const char* how;
        std::function<void(SceneObject&)> make;
        std::vector<std::string> calls;  // in two frames
        size_t update, fixedUpdate;      // passes it joins
    };
    const Case cases[] = {
        {"public override", [](SceneObject& o) { o.addComponent<Ticker>().label = "public"; },
         {"public:Update", "public:Update"}, 1, 0},
        {"inherited override",
         [](SceneObject& o) { o.addComponent<InheritedTicker>().label = "inherited"; },
         {"inherited:Update", "inherited:Update"}, 1, 0},
        {"private and protected overrides",
         [](SceneObject& o) { o.addComponent<QuietTicker>(); },
         {"quiet:Update", "quiet:FixedUpdate", "quiet:Update"}, 1, 1},
        {"no override", [](SceneObject& o) { o.addComponent<Idle>(); }, {}, 0, 0},
        {"made by name, as content does",
         [](SceneObject& o) {
             const auto* entry = ComponentRegistry::Global().find("Ticker");
             static_cast<Ticker&>(o.attach(entry->create(), &entry->name)).label = "named";
         },
         {"named:Update", "named:Update"}, 1, 0},
        {"built elsewhere and attached: every callback",
         [](SceneObject& o) {
             auto t = std::make_unique<Ticker>();
             t->label = "attached";
             o.attach(std::move(t), &kUnregistered);
         },
         {"attached:Update", "attached:Update"}, 1, 1},
    };
    Scene& s = load();
    engine->frame(0.02f);
    const Scene::ScriptPasses before = s.scriptPasses();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        SceneObject& o = s.createObject(c.how);
        c.make(o);
        const Scene::ScriptPasses with = s.scriptPasses();
        EXPECT_EQ(with.waitingForStart, before.waitingForStart + 1);
        EXPECT_EQ(with.update, before.update + c.update);
        EXPECT_EQ(with.fixedUpdate, before.fixedUpdate + c.fixedUpdate);
        g_calls.clear();
        engine->frame(0.02f);  // its fixed step comes before its Start: none yet
        engine->frame(0.02f);
        std::vector<std::string> calls;  // the scene's own recorders left out
        for (const std::string& call : g_calls)
            for (const char* label : {"public:", "inherited:", "quiet:", "named:", "attached:"})
                if (call.rfind(label, 0) == 0) calls.push_back(call);
        EXPECT_EQ(calls, c.calls);
        s.destroy(o);
        engine->frame(0.02f);
        const Scene::ScriptPasses after = s.scriptPasses();
        EXPECT_EQ(after.update, before.update);
        EXPECT_EQ(after.fixedUpdate, before.fixedUpdate);
    }
}

std::vector<std::string> LabelsOf(const std::string& callback, const std::string& labels) {
    std::vector<std::string> out;
    for (const std::string& c : g_calls)
        if (c.size() == callback.size() + 2 && c.substr(1) == ":" + callback &&
            labels.find(c[0]) != std::string::npos)
            out.push_back(c.substr(0, 1));
    return out;
}

// The labels among `labels` whose Update one frame called, in call order.
std::string UpdatedInAFrame(Engine& engine, const std::string& labels) {
    g_calls.clear();
    engine.frame(0.02f);
    std::string out;
    for (const std::string& l : LabelsOf("Update", labels)) out += l;
    return out;
}

// The passes go in birth order through destroys, deactivations and new scripts, and each sees
// what its earlier callbacks changed: a script switched on ahead of the pass is called in it,
// one the pass has gone past waits for the next frame, one made by the pass too.
TEST_F(SceneTest, ThePassesKeepBirthOrderAndSeeChangesMadeDuringThem) {
    Scene& s = load();
    std::vector<Recorder*> r;
    auto make = [&](const std::string& label) -> Recorder& {
        Recorder& x = s.createObject(label).addComponent<Recorder>();
        x.label = label;
        r.push_back(&x);
        return x;
    };
    for (const char* l : {"a", "b", "c", "d", "e", "f", "g", "h"}) make(l);
    engine->frame(0.02f);
    for (int i : {1, 3, 4, 6}) s.destroy(r[i]->object());  // enough to close the lists up
    r[2]->object().setActive(false);
    engine->frame(0.02f);
    make("i");
    r[2]->object().setActive(true);
    g_calls.clear();
    engine->frame(0.02f);
    EXPECT_EQ(LabelsOf("Update", "abcdefghi"), (std::vector<std::string>{"a", "c", "f", "h", "i"}));

    // During Update: f switches on c (behind it) and h (ahead).
    r[2]->object().setActive(false);
    r[7]->object().setActive(false);
    r[5]->onUpdate = [&] {
        r[2]->object().setActive(true);
        r[7]->object().setActive(true);
        r[5]->onUpdate = nullptr;
    };
    g_calls.clear();
    engine->frame(0.02f);
    EXPECT_EQ(LabelsOf("Update", "acfhi"), (std::vector<std::string>{"a", "f", "h", "i"}));
    g_calls.clear();
    engine->frame(0.02f);
    EXPECT_EQ(LabelsOf("Update", "acfhi"), (std::vector<std::string>{"a", "c", "f", "h", "i"}));

    // During Start: k switches on j (behind it) and l (ahead), and makes m.
    Recorder& j = make("j");
    Recorder& k = make("k");
    Recorder& l = make("l");
    j.object().setActive(false);
    l.object().setActive(false);
    k.onStart = [&] {
        j.object().setActive(true);
        l.object().setActive(true);
        make("m");
    };
    g_calls.clear();
    engine->frame(0.02f);
    EXPECT_EQ(LabelsOf("Start", "jklm"), (std::vector<std::string>{"k", "l"}));
    EXPECT_EQ(LabelsOf("Update", "jklm"), (std::vector<std::string>{"k", "l"}));
    g_calls.clear();
    engine->frame(0.02f);
    EXPECT_EQ(LabelsOf("Start", "jklm"), (std::vector<std::string>{"j", "m"}));
    EXPECT_EQ(LabelsOf("Update", "jklm"), (std::vector<std::string>{"j", "k", "l", "m"}));
}

// A sleeping script's Update is skipped until it is woken, by a call or by its gate, and the
// pass sees sleeps and wakes made during it as it sees switches: ahead of it they count in this
// pass, behind it from the next. Sleeping is kept apart from being enabled, and a destroyed
// sleeper leaves nothing behind.
TEST_F(SceneTest, SleepingScriptsSkipTheirUpdateUntilWoken) {
    Scene& s = load();
    std::vector<Recorder*> r;
    for (const char* l : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
        Recorder& x = s.createObject(l).addComponent<Recorder>();
        x.label = l;
        r.push_back(&x);
    }
    engine->frame(0.02f);
    auto updates = [&] { return UpdatedInAFrame(*engine, "abcdefgh"); };

    // During Update: c puts b (behind it) and d (ahead) to sleep, then wakes them.
    r[2]->onUpdate = [&] {
        r[1]->sleep();
        r[3]->sleep();
        r[2]->onUpdate = nullptr;
    };
    EXPECT_EQ(updates(), "abcefgh");
    EXPECT_TRUE(r[1]->updateAsleep());
    EXPECT_EQ(updates(), "acefgh");
    r[2]->onUpdate = [&] {
        r[1]->wakeUpdate();
        r[3]->wakeUpdate();
        r[2]->onUpdate = nullptr;
    };
    EXPECT_EQ(updates(), "acdefgh");
    EXPECT_EQ(updates(), "abcdefgh");
    EXPECT_FALSE(r[1]->updateAsleep());
    // A script sending itself to sleep finishes the Update it is in.
    r[0]->onUpdate = [&] { r[0]->sleep(); };
    EXPECT_EQ(updates(), "abcdefgh");
    EXPECT_EQ(updates(), "bcdefgh");
    r[0]->onUpdate = nullptr;
    r[0]->wakeUpdate();

    // Disabled and enabled, a sleeper sleeps on; one woken while disabled runs once enabled.
    r[4]->sleep();
    r[5]->sleep();
    r[4]->object().setActive(false);
    r[5]->object().setActive(false);
    r[5]->wakeUpdate();
    EXPECT_EQ(updates(), "abcdgh");
    r[4]->object().setActive(true);
    r[5]->object().setActive(true);
    EXPECT_EQ(updates(), "abcdfgh");
    EXPECT_TRUE(r[4]->updateAsleep());

    // Destroyed asleep, with enough others to close the list up: the sleepers behind the holes
    // keep sleeping, the rest keep their order.
    r[6]->sleep();
    const size_t listed = s.scriptPasses().update;
    for (int i : {0, 1, 3, 4}) s.destroy(r[i]->object());
    engine->frame(0.02f);
    EXPECT_EQ(s.scriptPasses().update, listed - 4);
    EXPECT_EQ(updates(), "cfh");
    EXPECT_TRUE(r[6]->updateAsleep());
    r[6]->wakeUpdate();
    EXPECT_EQ(updates(), "cfgh");
}

// Scripts asleep on a gate wake when its stamp moves: between frames before their turn, and
// during the pass from the call that moved it on, those behind it at the next frame.
TEST_F(SceneTest, ScriptsAsleepOnAGateWakeWhenItsStampMoves) {
    struct Counter : UpdateGate {
        unsigned long long at = 1;
        unsigned long long stamp() const override { return at; }
    };
    Scene& s = load();
    std::vector<Recorder*> r;
    for (const char* l : {"a", "b", "c", "d"}) {
        Recorder& x = s.createObject(l).addComponent<Recorder>();
        x.label = l;
        r.push_back(&x);
    }
    static const char kKind = 0;
    int made = 0;
    auto gate = [&]() -> Counter& {
        return static_cast<Counter&>(s.updateGate(&kKind, &s, [&] {
            ++made;
            return std::make_unique<Counter>();
        }));
    };
    Counter& g = gate();
    EXPECT_EQ(&gate(), &g);
    EXPECT_EQ(made, 1) << "one gate for one kind and key";
    engine->frame(0.02f);
    auto updates = [&] { return UpdatedInAFrame(*engine, "abcd"); };
    auto sleepAll = [&] {
        for (Recorder* x : r) x->sleepOn(g, g.at);
    };

    sleepAll();
    EXPECT_EQ(updates(), "");
    EXPECT_EQ(updates(), "");
    g.at = 2;
    EXPECT_EQ(updates(), "abcd");
    EXPECT_EQ(updates(), "abcd") << "woken for good: they sleep again only when they ask";

    // b moves the gate on in its Update: c and d see it in this pass, a at the next frame.
    sleepAll();
    r[1]->wakeUpdate();
    r[1]->onUpdate = [&] {
        g.at = 3;
        r[1]->onUpdate = nullptr;
    };
    EXPECT_EQ(updates(), "bcd");
    EXPECT_EQ(updates(), "abcd");

    // A sleep as of a stamp gone by does not happen; a sleeper woken by a call leaves its gate.
    r[0]->sleepOn(g, 2);
    r[1]->sleepOn(g, 3);
    r[2]->sleepOn(g, 3);
    r[2]->wakeUpdate();
    r[3]->sleep();  // no gate: only a call wakes it
    EXPECT_FALSE(r[0]->updateAsleep());
    EXPECT_EQ(updates(), "ac");
    g.at = 4;
    EXPECT_EQ(updates(), "abc");

    // Destroyed asleep on it: the gate no longer counts the script.
    r[0]->sleepOn(g, 4);
    s.destroy(r[0]->object());
    engine->frame(0.02f);
    g.at = 5;
    EXPECT_EQ(updates(), "bc");
}

// Closing the Update list up moves sleepers down: their gate still finds and wakes every one,
// whether some stayed ahead of the first hole or all moved.
TEST_F(SceneTest, SleepersMovedByAClosingUpStillWakeWithTheirGate) {
    struct Counter : UpdateGate {
        unsigned long long at = 1;
        unsigned long long stamp() const override { return at; }
    };
    struct Case {
        const char* sleepers;
        const char* destroyed;  // a quarter of the list (the scene's own scripts too): it closes up
        const char* woken;      // the Update calls once the stamp moves
    };
    const Case cases[] = {
        {"aeh", "bcdf", "aegh"},
        {"eh", "bcdf", "aegh"},
        {"h", "abcd", "efgh"},
    };
    static const char kKind = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sleepers);
        Scene& s = load();
        std::map<char, Recorder*> r;
        for (char l : std::string("abcdefgh")) {
            Recorder& x = s.createObject(std::string(1, l)).addComponent<Recorder>();
            x.label = std::string(1, l);
            r[l] = &x;
        }
        auto& g = static_cast<Counter&>(
            s.updateGate(&kKind, &s, [] { return std::make_unique<Counter>(); }));
        engine->frame(0.02f);
        for (const char* l = c.sleepers; *l; ++l) r[*l]->sleepOn(g, g.at);
        const size_t listed = s.scriptPasses().update;
        for (const char* l = c.destroyed; *l; ++l) s.destroy(r[*l]->object());
        engine->frame(0.02f);
        ASSERT_EQ(s.scriptPasses().update, listed - std::strlen(c.destroyed));
        g.at = 2;
        g_calls.clear();
        engine->frame(0.02f);
        std::string out;
        for (const std::string& l : LabelsOf("Update", "abcdefgh")) out += l;
        EXPECT_EQ(out, c.woken);
    }
}

// A gate must be the sleeper's own scene's: one from another scene is refused by name, whether
// its place lies within this scene's gates or past them, and the script stays awake.
TEST_F(SceneTest, ASleepOnAnotherScenesGateIsRefusedByName) {
    struct Fixed : UpdateGate {
        unsigned long long stamp() const override { return 1; }
    };
    static const char kKind = 0;
    static const char kKeys[2] = {};
    auto gate = [](Scene& in, int key) -> UpdateGate& {
        return in.updateGate(&kKind, &kKeys[key], [] { return std::make_unique<Fixed>(); });
    };
    Scene& s = load();
    Recorder& r = s.createObject("Sleeper").addComponent<Recorder>();
    engine->frame(0.02f);
    gate(s, 0);
    Scene other(*engine, "Other", 1);
    UpdateGate* foreign[] = {&gate(other, 0), &gate(other, 1)};  // within, past s's one gate
    for (UpdateGate* g : foreign) {
        try {
            r.sleepOn(*g, 1);
            ADD_FAILURE() << "a foreign gate was taken";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find("'Sleeper' sleeps on a gate of another scene"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_FALSE(r.updateAsleep());
    }
}

// activeInHierarchy and isActiveAndEnabled are kept, not walked: they must follow every change
// above an object, and a callback run by a change must already see it everywhere below.
TEST_F(SceneTest, ActiveInHierarchyFollowsEveryChangeAbove) {
    Scene& s = load();
    SceneObject& a = s.createObject("A");
    SceneObject& b = s.createObject("B", &a.transform());
    SceneObject& c = s.createObject("C", &b.transform());
    SceneObject& other = s.createObject("Other");
    Idle& onC = c.addComponent<Idle>();
    auto seen = [&] {
        std::string out;
        for (SceneObject* o : {&a, &b, &c}) out += o->activeInHierarchy() ? '1' : '0';
        EXPECT_EQ(onC.isActiveAndEnabled(), c.activeInHierarchy());
        return out;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* expected;  // A, B, C
    };
    const Step steps[] = {
        {"A off", [&] { a.setActive(false); }, "000"},
        {"B off under an inactive A", [&] { b.setActive(false); }, "000"},
        {"A on, B still off", [&] { a.setActive(true); }, "100"},
        {"C moved under the active root Other", [&] { c.transform().setParent(&other.transform()); },
         "101"},
        {"Other off", [&] { other.setActive(false); }, "100"},
        {"C back under B, B on", [&] {
             c.transform().setParent(&b.transform());
             b.setActive(true);
         }, "111"},
        {"B made a root", [&] { b.transform().setParent(nullptr); }, "111"},
        {"B under the inactive Other", [&] { b.transform().setParent(&other.transform()); }, "100"},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(seen(), step.expected) << step.what;
    }
    onC.setEnabled(false);
    EXPECT_FALSE(onC.isActiveAndEnabled());
    onC.setEnabled(true);

    // B's script, switched off with A, sees C off too.
    b.transform().setParent(&a.transform());
    ASSERT_EQ(seen(), "111");
    struct Watcher : Script {
        SceneObject* below = nullptr;
        Component* belowComponent = nullptr;
        bool belowActive = true, belowComponentActive = true;
        void OnDisable() override {
            belowActive = below->activeInHierarchy();
            belowComponentActive = belowComponent->isActiveAndEnabled();
        }
    };
    Watcher& w = b.addComponent<Watcher>();
    w.below = &c;
    w.belowComponent = &onC;
    a.setActive(false);
    EXPECT_FALSE(w.belowActive);
    EXPECT_FALSE(w.belowComponentActive);
}

TEST_F(SceneTest, FixedStepsComeFromAnAccumulator) {
    Scene& s = load();
    auto& r = s.createObject("Fixed").addComponent<Recorder>();
    r.label = "fx";
    struct Case {
        float dt;
        int steps;
    };
    // 0.01 s frames: a step every second frame; 0.05 s: two steps and 0.01 s carried.
    const Case cases[] = {{0.01f, 0}, {0.01f, 1}, {0.02f, 1}, {0.05f, 2}, {0.03f, 2}, {0.0f, 0}};
    int frame = 0;
    for (const Case& c : cases) {
        g_calls.clear();
        engine->frame(c.dt);
        EXPECT_EQ(static_cast<int>(Only("fx:FixedUpdate").size()), c.steps) << "frame " << frame;
        ++frame;
    }
    // Time scale applies to the fixed steps' budget too.
    engine->time().timeScale = 0.0f;
    g_calls.clear();
    engine->frame(0.5f);
    EXPECT_TRUE(Only("fx:FixedUpdate").empty());
}

TEST_F(SceneTest, WaitRoutinesCountScaledTimeAndDieWithTheirScript) {
    Scene& s = load();
    auto& r = s.createObject("Waiter").addComponent<Recorder>();
    r.label = "w";
    int fired = 0;
    r.StartWait(1.0f, [&] { ++fired; });
    engine->time().timeScale = 0.5f;
    for (int i = 0; i < 19; ++i) engine->frame(0.1f);  // 0.95 s of game time
    EXPECT_EQ(fired, 0);
    engine->frame(0.1f);
    EXPECT_EQ(fired, 1);

    auto& doomed = s.createObject("Doomed").addComponent<Recorder>();
    doomed.label = "d";
    bool late = false;
    doomed.StartWait(0.2f, [&] { late = true; });
    s.destroy(doomed.object());
    for (int i = 0; i < 5; ++i) engine->frame(0.1f);
    EXPECT_FALSE(late);
}

// A destroyed tree takes with it what was put under it after destroy() was called, and what
// its own callbacks put there while it went: nothing is left under a freed parent.
TEST_F(SceneTest, WhatIsPutUnderADestroyedTreeGoesWithIt) {
    enum class How {
        MadeByACallback,
        MovedByACallback,
        MadeAfterTheDestroy,
        DestroyedAndMovedInByACallback,
        MovedOutByACallback,
    };
    for (How how : {How::MadeByACallback, How::MovedByACallback, How::MadeAfterTheDestroy,
                    How::DestroyedAndMovedInByACallback, How::MovedOutByACallback}) {
        SCOPED_TRACE(static_cast<int>(how));
        Scene& s = load();
        const size_t before = s.objectCount();
        SceneObject& doomed = s.createObject("Doomed");
        Leaver& leaver = s.createObject("Kid", &doomed.transform()).addComponent<Leaver>();
        SceneObject& stray = s.createObject("Stray");
        stray.addComponent<Leaver>();
        engine->frame(0.02f);
        unsigned long long lateId = 0;
        if (how == How::MadeByACallback)
            leaver.onDisable = [&] { lateId = s.createObject("Late", &doomed.transform()).id(); };
        if (how == How::MovedByACallback)
            leaver.onDisable = [&] {
                stray.transform().setParent(&doomed.transform());
                lateId = stray.id();
            };
        SceneObject& other = s.createObject("Other");
        if (how == How::DestroyedAndMovedInByACallback) {
            s.destroy(other);
            leaver.onDisable = [&] { other.transform().setParent(&doomed.transform()); };
            lateId = other.id();
        }
        // A part of the doomed tree, moved out under the stray while the tree goes.
        if (how == How::MovedOutByACallback) {
            SceneObject& runaway = s.createObject("Runaway", &doomed.transform());
            lateId = runaway.id();
            leaver.onDisable = [&] { runaway.transform().setParent(&stray.transform()); };
        }
        if (how != How::DestroyedAndMovedInByACallback) s.destroy(other);
        s.destroy(doomed);
        if (how == How::MadeAfterTheDestroy) {
            SceneObject& late = s.createObject("Late", &doomed.transform());
            late.addComponent<Leaver>();
            lateId = late.id();
        }
        g_calls.clear();
        engine->frame(0.02f);
        ASSERT_NE(lateId, 0u);
        EXPECT_EQ(s.findById(lateId), nullptr);
        EXPECT_EQ(s.objectCount(), before + (how == How::MovedByACallback ? 0 : 1))
            << "only the stray is left, unless it went too";
        if (how != How::MovedByACallback) {
            EXPECT_EQ(stray.transform().childCount(), 0) << "nothing freed is left under it";
        }
        std::vector<std::string> disabled;
        for (const std::string& c : g_calls)
            if (c.ends_with(":OnDisable")) disabled.push_back(c);
        if (how == How::MadeAfterTheDestroy) {
            EXPECT_EQ(disabled, (std::vector<std::string>{"Kid:OnDisable", "Late:OnDisable"}));
        }
        if (how == How::MovedByACallback) {
            EXPECT_EQ(disabled, (std::vector<std::string>{"Kid:OnDisable", "Stray:OnDisable"}));
        }
    }
}

TEST_F(SceneTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    Scene& s = load();
    SceneObject* root = s.find("Root");
    const auto rootId = root->id();
    const auto deepId = s.findByPath("Root/Hidden/Deep")->id();
    s.destroy(*root);
    EXPECT_NE(s.findById(rootId), nullptr) << "still there until the frame ends";
    EXPECT_TRUE(root->destroyPending());
    engine->frame(0.02f);
    EXPECT_EQ(s.findById(rootId), nullptr);
    EXPECT_EQ(s.findById(deepId), nullptr) << "descendants go with their parent";
    // The destroy frame still runs the object's Update; OnDestroy comes at the end of it.
    EXPECT_EQ(Only("root:"),
              (std::vector<std::string>{"root:Start", "root:Update", "root:OnDestroy"}));
    EXPECT_EQ(Only("deep:OnDestroy").size(), 1u) << "inactive scripts are destroyed too";
    g_calls.clear();
    engine->frame(0.02f);
    EXPECT_TRUE(Only("root:").empty());
}

// Timed destroys end each object in the frame its own time runs out, counted in single floats
// as a frame's time goes, and those due in one frame go in the order they were asked for.
TEST_F(SceneTest, TimedDestroysEndInTheFrameTheirTimeRunsOutInTheOrderAsked) {
    Scene& s = load();
    struct Ask {
        int frame;  // asked before this frame
        float seconds;
    };
    // x, y, z: due together though y counts apart (0.3 and 0.35 run out at the same step);
    // z shares x's time. Then a spread of times over several frames, and two that never end.
    const Ask asks[] = {{0, 0.3f},  {0, 0.35f}, {0, 0.3f},      {1, 0.2f},
                        {1, 0.25f}, {2, 0.1f},  {2, 0.2f},      {3, 0.05f},
                        {3, 0.7f},  {0, NAN},   {1, INFINITY}};
    const float dt = 0.1f;
    std::vector<Recorder*> r;
    std::vector<float> left;  // the reference: each object's own countdown
    std::vector<int> gone;
    std::vector<unsigned long long> ids;  // read while the objects are there
    for (size_t i = 0; i < std::size(asks); ++i) {
        Recorder& x = s.createObject("timed" + std::to_string(i)).addComponent<Recorder>();
        x.label = std::string(1, char('A' + i));
        r.push_back(&x);
        ids.push_back(x.object().id());
        left.push_back(asks[i].seconds);
        gone.push_back(-1);
    }
    std::vector<int> expected(std::size(asks), -1);
    std::vector<std::string> expectedOrder;
    for (int f = 0; f < 12; ++f) {
        std::vector<size_t> due;
        for (size_t i = 0; i < std::size(asks); ++i) {
            if (asks[i].frame == f) s.destroy(r[i]->object(), asks[i].seconds);
            if (asks[i].frame > f || expected[i] >= 0) continue;
            left[i] -= dt;
            if (left[i] <= 0) due.push_back(i);
        }
        std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
            return std::pair(asks[a].frame, a) < std::pair(asks[b].frame, b);
        });
        for (size_t i : due) {
            expected[i] = f;
            expectedOrder.push_back(r[i]->label + ":OnDestroy");
        }
        engine->frame(dt);
        for (size_t i = 0; i < std::size(asks); ++i)
            if (gone[i] < 0 && !s.findById(ids[i])) gone[i] = f;
    }
    ASSERT_EQ(expected[0], expected[1]) << "x and y must be due together for the order to show";
    EXPECT_EQ(gone, expected);
    EXPECT_EQ(gone[9], -1);
    EXPECT_EQ(gone[10], -1);
    std::vector<std::string> order;
    for (const std::string& c : g_calls)
        if (c.size() > 2 && c[1] == ':' && c.substr(2) == "OnDestroy") order.push_back(c);
    EXPECT_EQ(order, expectedOrder);
}

// Objects are found by id in a table whose removals move other entries: after any mix of
// objects made and freed, every id must find its own object until it is freed, and none after.
TEST_F(SceneTest, EveryObjectIsFoundByItsIdUntilItIsFreed) {
    Scene& s = load();
    const size_t before = s.objectCount();
    std::mt19937 random(7);
    std::map<unsigned long long, SceneObject*> alive;
    std::vector<unsigned long long> freed;
    for (int round = 0; round < 12; ++round) {
        // Trees and lone objects, so that consecutive ids go together and apart.
        for (int i = 0; i < 600; ++i) {
            SceneObject& o = s.createObject("O");
            alive[o.id()] = &o;
            if (i % 3 == 0)
                for (int k = 0; k < 3; ++k) {
                    SceneObject& child = s.createObject("Child", &o.transform());
                    alive[child.id()] = &child;
                }
        }
        std::vector<SceneObject*> doomed;
        for (const auto& [id, o] : alive)
            if (!o->transform().parent() && random() % 3 == 0) doomed.push_back(o);
        for (SceneObject* o : doomed) {
            o->forEachInTree([&](SceneObject& d) { freed.push_back(d.id()); });
            s.destroy(*o);
        }
        engine->frame(0.02f);
        for (unsigned long long id : freed) alive.erase(id);
        for (const auto& [id, o] : alive) ASSERT_EQ(s.findById(id), o) << "round " << round;
        for (unsigned long long id : freed) ASSERT_EQ(s.findById(id), nullptr) << "round " << round;
        ASSERT_EQ(s.objectCount(), before + alive.size());
    }
}

// A pass that keeps a transform's version place instead of the transform must see every change,
// and a change of anything freed since: a freed place never reads a version it read before.
TEST_F(SceneTest, TheVersionTableFollowsEveryTransformAndForgetsFreedOnes) {
    Scene& s = load();
    SceneObject& root = s.createObject("Root");
    SceneObject& child = s.createObject("Child", &root.transform());
    const std::uint32_t rootSlot = root.transform().versionSlot();
    const std::uint32_t childSlot = child.transform().versionSlot();
    ASSERT_NE(rootSlot, childSlot);
    (void)child.transform().position();  // as a keeper of versions does
    const unsigned long long seen = Transform::VersionAt(childSlot);
    EXPECT_EQ(seen, child.transform().version());
    root.transform().setPosition({1, 0, 0});
    EXPECT_NE(Transform::VersionAt(childSlot), seen) << "a change above shows in the table";
    EXPECT_EQ(Transform::VersionAt(childSlot), child.transform().version());
    EXPECT_EQ(Transform::VersionAt(rootSlot), root.transform().version());

    const unsigned long long last = Transform::VersionAt(rootSlot);
    s.destroy(root);
    engine->frame(0.02f);
    EXPECT_EQ(Transform::VersionAt(rootSlot), 0u);
    EXPECT_EQ(Transform::VersionAt(childSlot), 0u);
    // New objects take the freed places, each with a version newer than any read before.
    std::vector<SceneObject*> made;
    for (int i = 0; i < 4; ++i) made.push_back(&s.createObject("New"));
    for (SceneObject* o : made) {
        EXPECT_EQ(Transform::VersionAt(o->transform().versionSlot()), o->transform().version());
        EXPECT_GT(o->transform().version(), last);
    }
}

// The same on a small table, where runs of entries often cross its end: many fresh sets of ids,
// each filled to just under the point where the table grows and emptied in a shuffled order.
TEST_F(SceneTest, ObjectTableFindsEveryEntryAsRunsCrossItsEnd) {
    Scene& s = load();
    std::mt19937 random(11);
    for (int trial = 0; trial < 300; ++trial) {
        ObjectTable table;
        std::vector<SceneObject*> in;
        for (int i = 0; i < 31; ++i) {
            auto o = std::make_unique<SceneObject>(s, "T");
            in.push_back(o.get());
            table.insert(std::move(o));
        }
        std::shuffle(in.begin(), in.end(), random);
        while (!in.empty()) {
            const unsigned long long id = in.back()->id();
            ASSERT_EQ(table.take(id).get(), in.back());
            in.pop_back();
            ASSERT_EQ(table.find(id), nullptr);
            ASSERT_EQ(table.take(id), nullptr);
            for (SceneObject* o : in) ASSERT_EQ(table.find(o->id()), o) << "trial " << trial;
        }
        EXPECT_TRUE(table.empty());
    }
}

TEST_F(SceneTest, ObjectRefsReadNullOnceTheirObjectIsFreed) {
    Scene& s = load();
    SceneObject& unit = s.createObject("Unit");
    SceneObject& zone = s.createObject("Zone", &unit.transform());
    auto& script = zone.addComponent<Recorder>();
    ObjectRef<SceneObject> toObject = &unit;
    ObjectRef<Transform> toTransform = &zone.transform();
    ObjectRef<Recorder> toScript = &script;
    ObjectRef<SceneObject> survivor = s.find("Root");
    ObjectRef<SceneObject> none;
    EXPECT_EQ(toObject.get(), &unit);
    EXPECT_EQ(toObject.id(), unit.id());
    EXPECT_EQ(toTransform.id(), zone.id()) << "a transform or component names its object";
    EXPECT_EQ(none.get(), nullptr);

    s.destroy(unit);
    EXPECT_EQ(toObject.get(), &unit) << "still there until the frame ends, as findById says";
    EXPECT_EQ(toScript.get(), &script);
    engine->frame(0.02f);
    EXPECT_EQ(toObject.get(), nullptr);
    EXPECT_EQ(toTransform.get(), nullptr) << "children go with their parent";
    EXPECT_EQ(toScript.get(), nullptr);
    EXPECT_FALSE(toObject) << "tested like the pointer it replaces";
    EXPECT_NE(toObject.id(), 0u) << "the id stays for messages";
    EXPECT_NE(survivor.get(), nullptr);

    // A new object at the same address is not the old one: ids never repeat.
    SceneObject& next = s.createObject("Unit");
    EXPECT_NE(next.id(), toObject.id());
    EXPECT_EQ(toObject.get(), nullptr);

    // Tearing the scene down frees everything it held.
    ASSERT_TRUE(engine->loadSceneNow(0));
    EXPECT_EQ(survivor.get(), nullptr);
}

TEST_F(SceneTest, SceneLoadHappensAtTheEndOfTheFrame) {
    load();
    engine->frame(0.02f);
    g_calls.clear();
    engine->loadScene(1);
    engine->frame(0.02f);
    EXPECT_EQ(engine->scene()->name(), "Second");
    EXPECT_EQ(engine->scene()->buildIndex(), 1);
    // The old scene ran its frame, then was torn down; the new one has not started yet.
    auto root = Only("root:");
    ASSERT_GE(root.size(), 2u);
    EXPECT_EQ(root.back(), "root:OnDestroy");
    EXPECT_TRUE(Only("second:").empty());
    engine->frame(0.02f);
    EXPECT_EQ(Only("second:"), (std::vector<std::string>{"second:Start", "second:Update"}));
    EXPECT_EQ(engine->sceneCountInBuildSettings(), 4);

    engine->loadScene(7);
    EXPECT_TRUE(engine->log().contains(
        "scene load: build index 7 is outside the build list (0..3 in content/project.json)"));
}

// A scene file that cannot be built, whether its JSON names an unknown script or an object that
// is not there, is reported by name and leaves the running scene as it was: its objects, and
// its scripts going on the next frame. Nothing of the broken file was born.
TEST_F(SceneTest, BrokenContentIsReportedByNameAndKeepsTheCurrentScene) {
    struct Case {
        int index;
        const char* object;
        const char* problem;
    };
    for (const Case& c : {Case{2, "object 'Bad'", "unknown component type 'NoSuchScript'"},
                          Case{3, "object 'Pointing'", "reference 'Nowhere' names no object"}}) {
        SCOPED_TRACE(c.problem);
        Scene& second = load(1);
        engine->frame(0.02f);
        SceneObject* other = second.find("Other");
        ASSERT_NE(other, nullptr);
        engine->loadScene(c.index);
        engine->frame(0.02f);
        auto errors = engine->log().texts(LogLevel::Error);
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.back().find(c.object), std::string::npos) << errors.back();
        EXPECT_NE(errors.back().find(c.problem), std::string::npos) << errors.back();
        EXPECT_NE(errors.back().find("scene Second stays"), std::string::npos) << errors.back();
        ASSERT_EQ(engine->scene(), &second);
        EXPECT_EQ(second.find("Other"), other);
        g_calls.clear();
        engine->frame(0.02f);
        EXPECT_EQ(Only("second:"), (std::vector<std::string>{"second:FixedUpdate", "second:Update"}));
        EXPECT_TRUE(Only("early:").empty());
        EXPECT_TRUE(Only("pointing:").empty());
    }
}

TEST_F(SceneTest, AnExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    Scene& s = load();
    auto& bad = s.createObject("Bad").addComponent<Recorder>();
    bad.label = "bad";
    bad.throwIn = "Update";
    auto& good = s.createObject("Good").addComponent<Recorder>();
    good.label = "good";
    engine->frame(0.02f);
    EXPECT_EQ(Only("good:"), (std::vector<std::string>{"good:Start", "good:Update"}));
    EXPECT_TRUE(engine->log().contains("object 'Bad': Recorder.Update: boom in bad"));
}

TEST_F(SceneTest, ApplicationQuitCallsActiveScriptsThenTearsDown) {
    load();
    engine->frame(0.02f);
    g_calls.clear();
    engine->shutdown();
    auto quits = Only("root:");
    EXPECT_EQ(quits, (std::vector<std::string>{"root:Quit", "root:OnDestroy"}));
    EXPECT_TRUE(Only("deep:Quit").empty());
}

TEST(RandomTest, SameSeedSameNumbersAndRangesStayInBounds) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        int x = a.range(-3, 4);
        EXPECT_EQ(x, b.range(-3, 4));
        EXPECT_GE(x, -3);
        EXPECT_LT(x, 4);
        differs = differs || x != c.range(-3, 4);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.range(5, 5), 5);
    // Fixed values pin the generator so that replays stay valid across builds.
    Random pinned(1);
    std::vector<int> first;
    for (int i = 0; i < 4; ++i) first.push_back(pinned.range(0, 1000));
    EXPECT_EQ(first, (std::vector<int>{557, 522, 900, 383}));
}

}  // namespace
