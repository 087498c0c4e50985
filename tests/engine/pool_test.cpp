// Reused template instances: a destroyed effect is parked and handed out again by the next
// instantiate of its template, and nothing a script or a reference can see tells it from a new
// one.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/template.h"
#include "engine/content/assets.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/object_ref.h"
#include "engine/scene/registry.h"

using namespace engine;

namespace {

std::vector<std::string> g_calls;

// A reusable script that records its callbacks and keeps state of its own beyond its fields.
class Probe : public Script {
public:
    std::string label = "probe";
    static void Fields(FieldList<Probe>& f) { f("label", &Probe::label); }
    bool reusable() const override { return true; }
    int updates = 0;
    bool sleepy = false;  // sleeps after each Update (not a field: a reuse keeps it)

protected:
    void OnCreate() override { note("OnCreate"), updates = 0; }
    void OnEnable() override { note("OnEnable"); }
    void OnDisable() override { note("OnDisable"); }
    void Start() override { note("Start"); }
    void Update() override {
        ++updates, note("Update");
        if (sleepy) sleepUpdate();
    }
    void OnDestroy() override { note("OnDestroy"); }

private:
    void note(const char* what) { g_calls.push_back(label + ":" + what); }
};

// Not reusable: its template's instances are freed as always.
class Keeper : public Script {};

// A reusable script that gives its object another component as it is switched off.
class Grower : public Script {
public:
    bool reusable() const override { return true; }

protected:
    void OnDisable() override { object().addComponent<Probe>().label = "grown"; }
};

// A reusable script whose field points at an object of its own tree, as content set it.
class Pointer : public Script {
public:
    SceneObject* target = nullptr;
    static void Fields(FieldList<Pointer>& f) { f("target", &Pointer::target); }
    bool reusable() const override { return true; }
};

const char* kSpark = R"({
  "name": "Spark",
  "components": [{"type": "AutoDestroy", "lifetime": 0.25}, {"type": "Probe", "label": "spark"}],
  "children": [
    {"name": "Flash", "position": [0, 1, 0],
     "components": [{"type": "MeshRenderer", "shape": "sphere", "color": [1, 1, 0, 1]}]},
    {"name": "Arc", "active": false, "components": [{"type": "MeshRenderer"}]}
  ]
})";

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ComponentRegistry::Global().add<Probe>("Probe");
        ComponentRegistry::Global().add<Keeper>("Keeper");
        ComponentRegistry::Global().add<Pointer>("Pointer");
        ComponentRegistry::Global().add<Grower>("Grower");
        EngineConfig cfg;
        cfg.contentDir = std::filesystem::path(MERGEFRONT_TEST_CONTENT_DIR) / "ui";  // an empty scene
        cfg.dataDir = std::filesystem::temp_directory_path() / "mergefront-pool-test";
        cfg.consoleLog = false;
        engine = std::make_unique<Engine>(cfg);
        ASSERT_TRUE(engine->loadSceneNow("Empty"));
        spark = &engine->assets().put("Spark", std::make_unique<Template>(Json::parse(kSpark)));
        g_calls.clear();
    }
    Scene& scene() { return *engine->scene(); }
    SceneObject& make(Transform* parent = nullptr) {
        return scene().instantiate(*spark, {3, 0, 0}, Quat(1, 0, 0, 0), parent);
    }
    // Destroys `o` now and ends the frame, so that it is parked.
    void destroyNow(SceneObject& o) {
        scene().destroy(o);
        engine->frame(0.01f);
    }
    std::unique_ptr<Engine> engine;
    Template* spark = nullptr;
};

TEST_F(PoolTest, AReusedInstanceIsNewToScriptsAndReferences) {
    SceneObject& first = make();
    engine->frame(0.01f);
    // What a use changes: names, poses, flags and fields.
    Transform& flash = first.transform().child(0);
    first.setName("Spark (used)");
    flash.setLocalPosition({9, 9, 9});
    flash.object().getComponent<MeshRenderer>()->color = {0, 0, 0, 1};
    first.transform().child(1).object().setActive(true);
    first.getComponent<Probe>()->label = "changed";
    flash.object().setLayer(3);
    const unsigned long long oldRoot = first.id(), oldFlash = flash.object().id();
    ObjectRef<SceneObject> toRoot = &first;
    ObjectRef<MeshRenderer> toMesh = flash.object().getComponent<MeshRenderer>();
    const size_t inScene = scene().objectCount();

    destroyNow(first);
    EXPECT_EQ(scene().parkedCount(*spark), 1u);
    EXPECT_EQ(scene().objectCount(), inScene - 3) << "a parked instance is out of the scene";
    EXPECT_EQ(toRoot.get(), nullptr);
    EXPECT_EQ(toMesh.get(), nullptr);
    EXPECT_EQ(scene().findById(oldRoot), nullptr);
    EXPECT_EQ(scene().find("Spark (used)"), nullptr);
    g_calls.clear();
    engine->frame(0.01f);
    EXPECT_TRUE(g_calls.empty()) << "a parked script gets no callback";

    SceneObject& second = make();
    ASSERT_EQ(&second, &first) << "the parked instance is handed out";
    EXPECT_EQ(scene().parkedCount(*spark), 0u);
    EXPECT_NE(second.id(), oldRoot);
    EXPECT_NE(second.transform().child(0).object().id(), oldFlash) << "every object gets a new id";
    EXPECT_EQ(toRoot.get(), nullptr) << "a reference to the earlier use stays null";
    EXPECT_EQ(toMesh.get(), nullptr);
    EXPECT_EQ(scene().findById(second.id()), &second);
    EXPECT_EQ(second.name(), "Spark");
    EXPECT_EQ(second.transform().child(0).object().layer(), 0);
    EXPECT_EQ(second.transform().parent(), nullptr);
    const Vec3 at = second.transform().position();
    EXPECT_FLOAT_EQ(at.x, 3);
    const Vec3 flashAt = second.transform().child(0).localPosition();
    EXPECT_FLOAT_EQ(flashAt.y, 1);
    EXPECT_FLOAT_EQ(flashAt.x, 0);
    const Color c = second.transform().child(0).object().getComponent<MeshRenderer>()->color;
    EXPECT_FLOAT_EQ(c.g, 1);
    EXPECT_FALSE(second.transform().child(1).object().activeSelf());
    Probe& probe = *second.getComponent<Probe>();
    EXPECT_EQ(probe.label, "spark");
    // Born as a new one: OnCreate and OnEnable now, Start on its next frame, then Update.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"spark:OnCreate", "spark:OnEnable"}));
    engine->frame(0.01f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"spark:OnCreate", "spark:OnEnable", "spark:Start",
                                                 "spark:Update"}));
    EXPECT_EQ(probe.updates, 1);

    // Names and tags a later use gives are put back as well.
    second.transform().child(0).object().setName("Flash (used)");
    second.setTag("Used");
    destroyNow(second);
    SceneObject& third = make();
    ASSERT_EQ(&third, &first);
    EXPECT_EQ(third.tag(), "Untagged");
    EXPECT_EQ(third.transform().child(0).object().name(), "Flash");
}

// A script asleep when its instance is parked is handed out awake, as a new one would be.
TEST_F(PoolTest, AnInstanceHandedOutAgainIsAwake) {
    SceneObject& first = make();
    Probe& probe = *first.getComponent<Probe>();
    probe.sleepy = true;
    engine->frame(0.01f);
    engine->frame(0.01f);
    EXPECT_EQ(probe.updates, 1);
    EXPECT_TRUE(probe.updateAsleep());
    destroyNow(first);
    EXPECT_FALSE(probe.updateAsleep()) << "parked: in no pass";
    ASSERT_EQ(&make(), &first);
    engine->frame(0.01f);
    EXPECT_EQ(probe.updates, 1) << "counted afresh from its OnCreate";
    EXPECT_TRUE(probe.updateAsleep());
}

TEST_F(PoolTest, AFieldThatPointsIntoTheTreeGetsBackItsOwnObject) {
    Template& bolt = engine->assets().put("Bolt", std::make_unique<Template>(Json::parse(R"({
      "name": "Bolt", "components": [{"type": "Pointer", "target": "Arc"}],
      "children": [{"name": "Arc"}]
    })")));
    // Several instances in play at once, each used, given back and handed out again: every
    // one's field names its own child, not another instance's.
    std::vector<SceneObject*> used;
    for (int i = 0; i < 3; ++i) used.push_back(&scene().instantiate(bolt, nullptr));
    for (SceneObject* o : used) o->getComponent<Pointer>()->target = nullptr;
    for (SceneObject* o : used) scene().destroy(*o);
    engine->frame(0.01f);
    ASSERT_EQ(scene().parkedCount(bolt), 3u);
    for (int i = 0; i < 3; ++i) {
        SceneObject& again = scene().instantiate(bolt, nullptr);
        EXPECT_EQ(again.getComponent<Pointer>()->target, &again.transform().child(0).object());
    }
}

TEST_F(PoolTest, GivingBackTellsEveryScriptOfTheTreeAsFreeingDoes) {
    // As for any freed tree: every OnDisable first, then every OnDestroy, in tree order; an
    // inactive object's script only hears OnDestroy.
    Template& pair = engine->assets().put("Pair", std::make_unique<Template>(Json::parse(R"({
      "name": "Pair", "components": [{"type": "Probe", "label": "root"}],
      "children": [
        {"name": "A", "components": [{"type": "Probe", "label": "a"}]},
        {"name": "B", "active": false, "components": [{"type": "Probe", "label": "b"}]}
      ]
    })")));
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use == 0 ? "a new instance" : "a reused one");
        SceneObject& o = scene().instantiate(pair, nullptr);
        engine->frame(0.01f);
        scene().destroy(o);
        g_calls.clear();
        scene().flushDestroyed();  // what the end of the frame does
        EXPECT_EQ(g_calls, (std::vector<std::string>{"root:OnDisable", "a:OnDisable",
                                                     "root:OnDestroy", "a:OnDestroy",
                                                     "b:OnDestroy"}));
        EXPECT_EQ(scene().parkedCount(pair), 1u);
    }
}

TEST_F(PoolTest, TheTimedDestroyOfAnEarlierUseIsCalledOff) {
    // The first use's own 0.25 s end is still due when it is destroyed early and reused.
    SceneObject& first = make();
    engine->frame(0.1f);
    destroyNow(first);  // 0.11 s
    SceneObject& second = make();
    ASSERT_EQ(&second, &first);
    const unsigned long long id = second.id();
    for (int i = 0; i < 20; ++i) engine->frame(0.01f);  // 0.31 s: past the first use's end
    EXPECT_EQ(scene().findById(id), &second) << "only its own lifetime ends the second use";
    for (int i = 0; i < 6; ++i) engine->frame(0.01f);  // 0.37 s: past 0.11 + 0.25
    EXPECT_EQ(scene().findById(id), nullptr);
    EXPECT_EQ(scene().parkedCount(*spark), 1u) << "and it goes back to the pool";
}

TEST_F(PoolTest, AnInstanceInsideADestroyedTreeIsParked) {
    SceneObject& unit = scene().createObject("Unit");
    unit.transform().setPosition({1, 0, 0});
    SceneObject& spark = scene().instantiate(*this->spark, &unit.transform());
    EXPECT_EQ(spark.transform().child(0).position(), Vec3(1, 1, 0));
    const unsigned long long seen = spark.transform().child(0).version();
    destroyNow(unit);
    EXPECT_EQ(scene().parkedCount(*this->spark), 1u);
    SceneObject& holder = scene().createObject("Holder");
    holder.transform().setPosition({0, 0, 5});
    holder.setActive(false);
    g_calls.clear();
    SceneObject& again = scene().instantiate(*this->spark, &holder.transform());
    ASSERT_EQ(&again, &spark);
    EXPECT_EQ(again.transform().parent(), &holder.transform());
    ASSERT_EQ(holder.transform().childCount(), 1);
    EXPECT_EQ(again.transform().child(0).position(), Vec3(0, 1, 5))
        << "a reused instance's world pose follows its new parent";
    EXPECT_NE(again.transform().child(0).version(), seen)
        << "whoever kept a child's version hears that it moved";
    // So does its activity: parked under an active unit, reused under an inactive holder.
    EXPECT_FALSE(again.activeInHierarchy());
    EXPECT_FALSE(again.transform().child(0).object().activeInHierarchy());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"spark:OnCreate"}));
    holder.setActive(true);
    EXPECT_TRUE(again.transform().child(0).object().activeInHierarchy());
    EXPECT_FALSE(again.transform().child(1).object().activeInHierarchy()) << "Arc is inactive";
    EXPECT_EQ(g_calls, (std::vector<std::string>{"spark:OnCreate", "spark:OnEnable"}));
}

TEST_F(PoolTest, TreesThatAreNoLongerTheTemplatesAreFreed) {
    struct Case {
        const char* name;
        void (*change)(Scene&, SceneObject&);
    };
    const Case cases[] = {
        {"an object added under it",
         [](Scene& s, SceneObject& o) { s.createObject("Stranger", &o.transform()); }},
        {"a child moved away",
         [](Scene&, SceneObject& o) { o.transform().child(0).setParent(nullptr); }},
        {"a component added", [](Scene&, SceneObject& o) { o.addComponent<Probe>(); }},
        {"a component that cannot be reused",
         [](Scene&, SceneObject& o) { o.addComponent<Keeper>(); }},
        {"a child destroyed",
         [](Scene& s, SceneObject& o) { s.destroy(o.transform().child(0).object()); }},
    };
    for (const Case& c : cases)
        for (bool reused : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (reused ? ", handed out again" : ", new"));
            if (reused) {
                ASSERT_EQ(scene().prepare(*spark, 1), 1u);
            }
            SceneObject& o = make();
            EXPECT_EQ(scene().parkedCount(*spark), 0u);
            c.change(scene(), o);
            const size_t before = scene().objectCount();
            destroyNow(o);
            EXPECT_EQ(scene().parkedCount(*spark), 0u);
            EXPECT_LT(scene().objectCount(), before);
        }
    // A template with a script that does not say it can be reused is never parked.
    Template& kept = engine->assets().put(
        "Kept", std::make_unique<Template>(Json::parse(R"({"components": [{"type": "Keeper"}]})")));
    destroyNow(scene().instantiate(kept, nullptr));
    EXPECT_EQ(scene().parkedCount(kept), 0u);
}

TEST_F(PoolTest, ATreeChangedWhileItIsGivenBackIsFreed) {
    Template& grows = engine->assets().put("Grows", std::make_unique<Template>(Json::parse(
                                                        R"({"components": [{"type": "Grower"}]})")));
    for (bool reused : {false, true}) {
        SCOPED_TRACE(reused ? "handed out again" : "new");
        if (reused) {
            ASSERT_EQ(scene().prepare(grows, 1), 1u);
        }
        SceneObject& o = scene().instantiate(grows, nullptr);
        EXPECT_EQ(scene().parkedCount(grows), 0u);
        const size_t before = scene().objectCount();
        g_calls.clear();
        destroyNow(o);
        EXPECT_EQ(scene().parkedCount(grows), 0u) << "its OnDisable added a component";
        EXPECT_EQ(scene().objectCount(), before - 1);
        // The added component is created (its object is still in the scene; it is labelled
        // after that) and freed with it.
        EXPECT_EQ(g_calls, (std::vector<std::string>{"probe:OnCreate", "grown:OnDestroy"}));
    }
}

TEST_F(PoolTest, PreparedInstancesWaitParkedUntilTheirTemplateIsPlaced) {
    const size_t inScene = scene().objectCount();
    EXPECT_EQ(scene().prepare(*spark, 3), 3u);
    EXPECT_EQ(scene().prepare(*spark, 2), 3u) << "fewer than are parked builds nothing";
    EXPECT_EQ(scene().objectCount(), inScene) << "they wait out of the scene";
    engine->frame(0.01f);
    EXPECT_TRUE(g_calls.empty()) << "a prepared instance gets no callback while it waits";

    std::vector<SceneObject*> placed;
    for (int i = 0; i < 3; ++i) placed.push_back(&make());
    EXPECT_EQ(scene().parkedCount(*spark), 0u);
    EXPECT_EQ(scene().objectCount(), inScene + 9);
    EXPECT_EQ(g_calls.size(), 6u) << "each placed one is born: OnCreate and OnEnable";
    EXPECT_EQ(placed[0]->name(), "Spark");
    const Vec3 at = placed[0]->transform().position();
    EXPECT_FLOAT_EQ(at.x, 3);
    engine->frame(0.01f);
    EXPECT_EQ(placed[2]->getComponent<Probe>()->updates, 1);
    // Their own lifetime ends them and they go back; a fourth is built as usual.
    SceneObject& fourth = make();
    EXPECT_EQ(std::count(placed.begin(), placed.end(), &fourth), 0);
    for (int i = 0; i < 30; ++i) engine->frame(0.01f);
    EXPECT_EQ(scene().parkedCount(*spark), 4u);
    EXPECT_EQ(scene().objectCount(), inScene);

    // A template that cannot be reused is not kept, and nothing of it stays.
    Template& kept = engine->assets().put(
        "Kept", std::make_unique<Template>(Json::parse(R"({"components": [{"type": "Keeper"}]})")));
    EXPECT_EQ(scene().prepare(kept, 5), 0u);
    EXPECT_EQ(scene().objectCount(), inScene);
}

TEST_F(PoolTest, TearDownFreesParkedInstances) {
    SceneObject& o = make();
    destroyNow(o);
    ASSERT_EQ(scene().parkedCount(*spark), 1u);
    ASSERT_TRUE(engine->loadSceneNow("Empty"));
    EXPECT_EQ(scene().parkedCount(*spark), 0u);
    SceneObject& fresh = make();
    EXPECT_EQ(fresh.name(), "Spark");
}

}  // namespace
