#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"

namespace {

using engine::Collider;
using engine::SceneObject;
using engine::Transform;
using engine::Vec3;

// Every trigger report any Recorder heard, as "self>other:enter" (other's flag as "(T)").
std::vector<std::string> g_reports;

struct Recorder : engine::Script {
    bool throwOnEnter = false;
    std::function<void(Collider&)> onEnter;  // runs after recording
    void OnTriggerEnter(Collider& other) override {
        g_reports.push_back(object().name() + ">" + other.object().name() +
                            (other.isTrigger() ? "(T)" : "") + ":enter");
        if (throwOnEnter) throw std::runtime_error("boom");
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(Collider& other) override {
        g_reports.push_back(object().name() + ">" + other.object().name() +
                            (other.isTrigger() ? "(T)" : "") + ":exit");
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_reports.clear();
        engine::EngineConfig cfg;
        cfg.contentDir = std::filesystem::path(MERGEFRONT_TEST_CONTENT_DIR) / "physics";
        cfg.dataDir = std::filesystem::temp_directory_path() /
                      ("mergefront-physics-test-" + std::to_string(::getpid()));
        cfg.consoleLog = false;
        eng = std::make_unique<engine::Engine>(cfg);
        physics = &engine::InstallPhysics(*eng);
        ASSERT_TRUE(eng->loadSceneNow("Arena"));
    }

    engine::Scene& scene() { return *eng->scene(); }
    // An object with a sphere collider and a Recorder.
    SceneObject& ball(const std::string& name, Vec3 at, float radius, bool trigger) {
        SceneObject& o = scene().createObject(name);
        o.transform().setPosition(at);
        auto& c = o.addComponent<engine::SphereCollider>();
        c.setRadius(radius);
        c.setTrigger(trigger);
        o.addComponent<Recorder>();
        return o;
    }
    void step() { eng->frame(engine::Time::kFixedDeltaTime); }

    std::unique_ptr<engine::Engine> eng;
    engine::Physics* physics = nullptr;
};

TEST_F(PhysicsTest, MovingBodyEntersAndLeavesATriggerOnce) {
    ball("Range", {0, 0, 0}, 1.0f, true);
    SceneObject& unit = ball("Unit", {-3, 0, 0}, 0.5f, false);
    std::vector<std::string> byStep;
    // Walk the unit through the range in 0.5 steps: overlap while |x| < 1.5.
    for (float x = -3; x <= 3.01f; x += 0.5f) {
        unit.transform().setPosition({x, 0, 0});
        step();
        byStep.push_back(std::to_string(g_reports.size()));
    }
    EXPECT_EQ(g_reports, (std::vector<std::string>{"Range>Unit:enter", "Unit>Range(T):enter",
                                                   "Range>Unit:exit", "Unit>Range(T):exit"}));
    // Enter at x = -1 (step 5), leave at x = 1.5 (step 10).
    EXPECT_EQ(byStep[3], "0");
    EXPECT_EQ(byStep[4], "2");
    EXPECT_EQ(byStep[8], "2");
    EXPECT_EQ(byStep[9], "4");
}

TEST_F(PhysicsTest, ChildOfAMovedParentIsFollowed) {
    ball("Range", {0, 0, 10}, 1.0f, true);
    SceneObject& parent = scene().createObject("Carrier");
    SceneObject& unit = ball("Unit", {0, 0, 0}, 0.5f, false);
    unit.transform().setParent(&parent.transform(), false);
    unit.transform().setLocalPosition({0, 0, 1});
    step();
    EXPECT_TRUE(g_reports.empty());
    parent.transform().setPosition({0, 0, 9});  // child now at z = 10
    step();
    EXPECT_EQ(g_reports.size(), 2u);
    EXPECT_EQ(physics->overlapCount(), 1);
}

TEST_F(PhysicsTest, AQueryBetweenStepsDoesNotHideAMoveFromTheNextStep) {
    ball("Range", {0, 0, 0}, 1.0f, true);
    SceneObject& unit = ball("Unit", {5, 0, 0}, 0.5f, false);
    step();
    unit.transform().setPosition({0.5f, 0, 0});
    // Queries bring the world up to date with the move before the step does.
    EXPECT_EQ(physics->overlapSphere({0, 0, 0}, 0.1f).size(), 2u);
    EXPECT_TRUE(physics->raycast({{-5, 0, 0}, {1, 0, 0}}).has_value());
    step();
    EXPECT_EQ(g_reports, (std::vector<std::string>{"Range>Unit:enter", "Unit>Range(T):enter"}));
}

TEST_F(PhysicsTest, LeavingTheWorldEndsOverlapsAtOnce) {
    // How the unit leaves, and whether its own scripts are still there to hear it.
    struct Case {
        const char* how;
        bool unitHears;
    };
    for (const Case& c :
         {Case{"disable collider", true}, Case{"deactivate", false}, Case{"destroy", true}}) {
        SCOPED_TRACE(c.how);
        SetUp();
        ball("Range", {0, 0, 0}, 1.0f, true);
        SceneObject& unit = ball("Unit", {0.5f, 0, 0}, 0.5f, false);
        step();
        ASSERT_EQ(g_reports.size(), 2u);
        g_reports.clear();
        const std::string how = c.how;
        if (how == "disable collider")
            unit.getComponent<engine::SphereCollider>()->setEnabled(false);
        if (how == "deactivate") unit.setActive(false);
        if (how == "destroy") {
            scene().destroy(unit);
            EXPECT_TRUE(g_reports.empty()) << "destroy is deferred to the end of the frame";
            step();
        }
        std::vector<std::string> want{"Range>Unit:exit"};
        if (c.unitHears) want.push_back("Unit>Range(T):exit");
        EXPECT_EQ(g_reports, want);
        EXPECT_EQ(physics->overlapCount(), 0);
        g_reports.clear();
        step();
        EXPECT_TRUE(g_reports.empty()) << "the leave is reported once";
    }
}

// A body that left the world is not found again where it was by a trigger that moves there
// afterwards, while the other bodies stand still.
TEST_F(PhysicsTest, ATriggerMovingWhereABodyLeftFindsNothing) {
    for (const char* how : {"disable collider", "deactivate", "destroy"}) {
        SCOPED_TRACE(how);
        SetUp();
        SceneObject& range = ball("Range", {0, 0, 0}, 1.0f, true);
        SceneObject& unit = ball("Unit", {0.5f, 0, 0}, 0.5f, false);
        // Bodies on both sides, so that the grid spans the same cells once the unit is gone.
        ball("Left", {-2, 0, 0}, 0.5f, false);
        ball("Right", {2.5f, 0, 0}, 0.5f, false);
        step();
        ASSERT_EQ(g_reports.size(), 2u);
        if (std::string(how) == "disable collider")
            unit.getComponent<engine::SphereCollider>()->setEnabled(false);
        if (std::string(how) == "deactivate") unit.setActive(false);
        if (std::string(how) == "destroy") scene().destroy(unit);
        step();
        g_reports.clear();
        range.transform().setPosition({0.2f, 0, 0});
        step();
        EXPECT_TRUE(g_reports.empty());
        EXPECT_EQ(physics->overlapCount(), 0);
    }
}

// A body made a trigger leaves the triggers it was in at the next step, also when that step
// keeps the grid of bodies from the one before (only a trigger moved in between).
TEST_F(PhysicsTest, ABodyMadeATriggerLeavesTheTriggersItWasIn) {
    SceneObject& range = ball("Range", {0, 0, 0}, 1.0f, true);
    // As wide as the range, so that the grid's cells keep their size once it is a trigger too.
    SceneObject& unit = ball("Unit", {0.5f, 0, 0}, 1.0f, false);
    ball("Left", {-3, 0, 0}, 0.5f, false);
    ball("Right", {3.5f, 0, 0}, 0.5f, false);
    step();
    ASSERT_EQ(g_reports.size(), 2u);
    range.transform().setPosition({0.1f, 0, 0});
    step();
    g_reports.clear();
    unit.getComponent<engine::SphereCollider>()->setTrigger(true);
    step();
    EXPECT_EQ(g_reports, (std::vector<std::string>{"Range>Unit(T):exit", "Unit>Range(T):exit"}));
    EXPECT_EQ(physics->overlapCount(), 0) << "two triggers never overlap";
}

// A collider taken out by a report, while its own enter of the same step is still to come, is
// never told it left: it never heard that it entered.
TEST_F(PhysicsTest, NoExitForAnEnterNotYetReported) {
    SceneObject& zone = ball("Zone", {0, 0, 0}, 2.0f, true);
    ball("First", {0.5f, 0, 0}, 0.5f, false);
    SceneObject& second = ball("Second", {-0.5f, 0, 0}, 0.5f, false);
    zone.getComponent<Recorder>()->onEnter = [&](Collider& other) {
        if (other.object().name() == "First")
            second.getComponent<engine::SphereCollider>()->setEnabled(false);
    };
    step();
    EXPECT_EQ(g_reports, (std::vector<std::string>{"Zone>First:enter", "First>Zone(T):enter"}));
    EXPECT_EQ(physics->overlapCount(), 1);
}

// A report whose first side's script takes either collider out of the world ends there: the
// other side is not told of an overlap that is already gone.
TEST_F(PhysicsTest, AColliderTakenOutByTheFirstSidesReportIsNotToldOfIt) {
    for (const char* taken : {"Zone", "Unit"}) {
        SCOPED_TRACE(taken);
        SetUp();
        SceneObject& zone = ball("Zone", {0, 0, 0}, 2.0f, true);
        SceneObject& unit = ball("Unit", {0.5f, 0, 0}, 0.5f, false);
        SceneObject& out = std::string(taken) == "Zone" ? zone : unit;
        zone.getComponent<Recorder>()->onEnter = [&](Collider&) {
            out.getComponent<engine::SphereCollider>()->setEnabled(false);
        };
        step();
        EXPECT_EQ(g_reports, (std::vector<std::string>{"Zone>Unit:enter"}));
        EXPECT_EQ(physics->overlapCount(), 0);
    }
}

TEST_F(PhysicsTest, ReenabledColliderEntersAgain) {
    ball("Range", {0, 0, 0}, 1.0f, true);
    SceneObject& unit = ball("Unit", {0, 0, 0}, 0.5f, false);
    step();
    unit.setActive(false);
    step();
    g_reports.clear();
    unit.setActive(true);
    step();
    EXPECT_EQ(g_reports, (std::vector<std::string>{"Range>Unit:enter", "Unit>Range(T):enter"}));
}

TEST_F(PhysicsTest, WhichPairsReport) {
    // Two triggers never pair: no zone reacts to another.
    ball("A", {0, 0, 0}, 1.0f, true);
    ball("B", {1, 0, 0}, 1.0f, true);
    // Two solids never report.
    ball("C", {20, 0, 0}, 1.0f, false);
    ball("D", {21, 0, 0}, 1.0f, false);
    // A body's own range trigger, on a child under one Rigidbody, does not see the body.
    SceneObject& body = ball("E", {40, 0, 0}, 0.5f, false);
    body.addComponent<engine::Rigidbody>();
    SceneObject& range = ball("ERange", {40, 0, 0}, 2.0f, true);
    range.transform().setParent(&body.transform());
    // Nor do two colliders of one object.
    SceneObject& both = ball("F", {60, 0, 0}, 0.5f, false);
    both.addComponent<engine::SphereCollider>().setTrigger(true);
    step();
    EXPECT_TRUE(g_reports.empty());
    // A solid inside both triggers pairs with each of them, in creation order.
    ball("S", {0.5f, 0, 0}, 0.2f, false);
    step();
    EXPECT_EQ(g_reports, (std::vector<std::string>{"A>S:enter", "S>A(T):enter", "B>S:enter",
                                                   "S>B(T):enter"}));
    EXPECT_EQ(physics->overlapCount(), 2);
}

// Sphere and capsule pairs, and spheres against boxes, are decided in closed form: a hundredth
// inside is in, a hundredth outside is out, whatever the turn of the shapes.
TEST_F(PhysicsTest, ClosedFormOverlapsAreExactAtTheSurface) {
    enum Shape { Sphere, Capsule, Box };
    struct Body {
        Shape shape;
        Vec3 at;      // position when the surfaces just touch
        Vec3 turn;    // Euler degrees
        Vec3 apart;   // unit direction in which a positive gap moves it
    };
    struct Case {
        const char* name;
        Body zone;  // the trigger, at the origin
        Body mover;
    };
    // Spheres have radius 0.5; capsules radius 0.5 and height 3 (segment +-1 along their y);
    // boxes are 2 on a side.
    const float diag = std::sqrt(2.0f);
    const Case cases[] = {
        {"sphere-sphere", {Sphere, {}, {}, {}}, {Sphere, {1, 0, 0}, {}, {1, 0, 0}}},
        {"sphere beside capsule", {Capsule, {}, {}, {}}, {Sphere, {1, 0.7f, 0}, {}, {1, 0, 0}}},
        {"sphere over capsule cap", {Capsule, {}, {}, {}}, {Sphere, {0, 2, 0}, {}, {0, 1, 0}}},
        {"sphere at the end of a lying capsule", {Capsule, {}, {0, 0, 90}, {}},
         {Sphere, {-2, 0, 0}, {}, {-1, 0, 0}}},
        {"parallel capsules", {Capsule, {}, {}, {}}, {Capsule, {1, 0.5f, 0}, {}, {1, 0, 0}}},
        {"crossed capsules", {Capsule, {}, {}, {}}, {Capsule, {0, 0, 1}, {0, 0, 90}, {0, 0, 1}}},
        {"capsules end to end", {Capsule, {}, {}, {}}, {Capsule, {0, 3, 0}, {}, {0, 1, 0}}},
        {"tilted capsule over a capsule's end", {Capsule, {}, {}, {}},
         // its lower end right over the upright one's upper end, one radius sum away
         {Capsule, {-diag * 0.5f, 2 + diag * 0.5f, 0}, {0, 0, 45}, {0, 1, 0}}},
        {"sphere at a box face", {Box, {}, {}, {}}, {Sphere, {1.5f, 0.3f, -0.4f}, {}, {1, 0, 0}}},
        {"sphere at a box corner", {Box, {}, {}, {}},
         {Sphere, Vec3(1) + glm::normalize(Vec3(1)) * 0.5f, {}, glm::normalize(Vec3(1))}},
        {"sphere at the edge of a turned box", {Box, {}, {0, 45, 0}, {}},
         {Sphere, {diag + 0.5f, 0, 0}, {}, {1, 0, 0}}},
    };
    auto build = [&](const char* name, const Body& b, Vec3 at, bool trigger) -> SceneObject& {
        SceneObject& o = scene().createObject(name);
        o.transform().setPosition(at);
        o.transform().setEulerAngles(b.turn);
        Collider* c = nullptr;
        if (b.shape == Sphere) {
            auto& sc = o.addComponent<engine::SphereCollider>();
            sc.setRadius(0.5f);
            c = &sc;
        } else if (b.shape == Capsule) {
            auto& cc = o.addComponent<engine::CapsuleCollider>();
            cc.setRadius(0.5f);
            cc.setHeight(3.0f);
            c = &cc;
        } else {
            auto& bc = o.addComponent<engine::BoxCollider>();
            bc.setSize({2, 2, 2});
            c = &bc;
        }
        c->setTrigger(trigger);
        return o;
    };
    float spot = 0;
    for (const Case& c : cases) {
        for (float gap : {-0.01f, 0.01f}) {
            SCOPED_TRACE(std::string(c.name) + (gap < 0 ? ", just inside" : ", just outside"));
            spot += 50;  // each on its own spot
            const Vec3 origin{spot, 0, 0};
            SceneObject& zone = build("Zone", c.zone, origin, true);
            SceneObject& mover = build("Mover", c.mover, origin + c.mover.at + c.mover.apart * gap,
                                       false);
            step();
            EXPECT_EQ(physics->overlapCount(), gap < 0 ? 1 : 0);
            scene().destroy(zone);
            scene().destroy(mover);
            step();
        }
    }
}

TEST_F(PhysicsTest, ShapesFollowScaleRotationAndCenter) {
    // A box stretched along x by its scale and turned 90 degrees about y lies along z.
    SceneObject& wall = scene().createObject("Wall");
    auto& box = wall.addComponent<engine::BoxCollider>();
    box.setTrigger(true);
    box.setSize({4, 1, 1});
    box.setCenter({1, 0, 0});  // local: the box spans x in [-1, 3] before the turn
    wall.transform().setLocalScale({2, 1, 1});
    wall.transform().setEulerAngles({0, 90, 0});  // local +x becomes world -z
    wall.addComponent<Recorder>();
    // Spans world z in [-6, 2] (scaled: [-2, 6] along local x, turned to -z).
    SceneObject& probe = ball("Probe", {0, 0, -5.5f}, 0.1f, false);
    step();
    EXPECT_EQ(g_reports.size(), 2u);
    g_reports.clear();
    probe.transform().setPosition({0, 0, 2.5f});
    step();
    EXPECT_EQ(g_reports.size(), 2u) << "left the far end";
    // Capsule: height counts the caps.
    g_reports.clear();
    SceneObject& pillar = scene().createObject("Pillar");
    pillar.transform().setPosition({10, 0, 0});
    auto& cap = pillar.addComponent<engine::CapsuleCollider>();
    cap.setRadius(0.5f);
    cap.setHeight(3.0f);  // y in [-1.5, 1.5]
    cap.setTrigger(true);
    probe.transform().setPosition({10, 1.55f, 0});
    step();
    EXPECT_EQ(g_reports.size(), 1u);
    probe.transform().setPosition({10, 1.7f, 0});
    step();
    EXPECT_EQ(g_reports.size(), 2u);
}

// Trigger overlaps between non-sphere shapes are exact at their surfaces: just touching is in,
// a gap of a few hundredths is out (boxes keep a collision margin inside their size).
TEST_F(PhysicsTest, BoxAndCapsuleOverlapsAreExactAtTheSurface) {
    struct Case {
        const char* name;
        bool capsule;  // the moving shape: a capsule (radius 0.5, height 2) or a unit box
        float gap;     // distance between the surfaces along x
        bool overlaps;
    };
    const Case cases[] = {
        {"boxes overlapping", false, -0.02f, true},
        {"boxes apart", false, 0.02f, false},
        {"capsule into box", true, -0.02f, true},
        {"capsule beside box", true, 0.02f, false},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 20;  // each case on its own spot
        SceneObject& zone = scene().createObject("Zone");
        zone.transform().setPosition({x, 0, 0});
        auto& box = zone.addComponent<engine::BoxCollider>();
        box.setSize({1, 1, 1});
        box.setTrigger(true);
        SceneObject& mover = scene().createObject("Mover");
        mover.transform().setPosition({x + 1.0f + c.gap, 0, 0});
        if (c.capsule) {
            auto& cap = mover.addComponent<engine::CapsuleCollider>();
            cap.setRadius(0.5f);
            cap.setHeight(2.0f);
        } else {
            mover.addComponent<engine::BoxCollider>().setSize({1, 1, 1});
        }
        step();
        EXPECT_EQ(physics->overlapCount() > 0, c.overlaps);
        scene().destroy(zone);
        scene().destroy(mover);
        step();
    }
}

TEST_F(PhysicsTest, ExceptionInAReportIsLoggedAndTheOtherSideStillHears) {
    SceneObject& a = ball("A", {0, 0, 0}, 1.0f, true);
    a.getComponent<Recorder>()->throwOnEnter = true;
    ball("B", {0.5f, 0, 0}, 1.0f, false);
    step();
    EXPECT_EQ(g_reports, (std::vector<std::string>{"A>B:enter", "B>A(T):enter"}));
    bool logged = false;
    for (const auto& e : eng->log().entries())
        logged = logged ||
                 (e.level == engine::LogLevel::Error && e.text.find("'A'") != std::string::npos &&
                  e.text.find("OnTriggerEnter: boom") != std::string::npos);
    EXPECT_TRUE(logged);
}

TEST_F(PhysicsTest, RaycastNearestFirstWithLayerMask) {
    const auto& project = eng->project();
    auto put = [&](const char* name, const char* layer, float z, bool trigger) -> SceneObject& {
        SceneObject& o = scene().createObject(name);
        o.setLayer(layer);
        o.transform().setPosition({0, 0, z});
        auto& b = o.addComponent<engine::BoxCollider>();
        b.setTrigger(trigger);
        return o;
    };
    put("Near", "Default", 5, false);
    put("Zone", "Place", 8, true);
    put("Far", "Ground", 12, false);
    const engine::Ray ray{{0, 0, 0}, {0, 0, 1}};
    auto all = physics->raycastAll(ray);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].object->name(), "Near");
    EXPECT_NEAR(all[0].distance, 4.5f, 1e-3f);
    EXPECT_NEAR(all[0].point.z, 4.5f, 1e-3f);
    EXPECT_EQ(all[2].object->name(), "Far");

    struct Case {
        unsigned mask;
        bool triggers;
        const char* first;
    };
    for (const Case& c : {Case{project.layerMask({"Place", "Ground"}), true, "Zone"},
                          Case{project.layerMask({"Place", "Ground"}), false, "Far"},
                          Case{project.layerMask({"Ground"}), true, "Far"}}) {
        auto hit =
            physics->raycast(ray, c.mask, std::numeric_limits<float>::infinity(), c.triggers);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->object->name(), c.first);
        EXPECT_EQ(hit->collider->object().name(), c.first);
    }
    EXPECT_FALSE(physics->raycast(ray, project.layerMask({"UI"})));
    EXPECT_FALSE(physics->raycast(ray, engine::Physics::kAllLayers, 4.0f)) << "beyond reach";
    EXPECT_FALSE(physics->raycast({{0, 0, 0}, {0, 0, -1}})) << "pointing away";
    // An unlimited ray reaches the far side of the world from anywhere inside it.
    put("Distant", "Default", 40, false);
    auto distant = physics->raycast({{0, 0, 20}, {0, 0, 1}});
    ASSERT_TRUE(distant);
    EXPECT_EQ(distant->object->name(), "Distant");
}

TEST_F(PhysicsTest, ContentScaledBoxIsHitFromTheMainCamera) {
    ASSERT_TRUE(eng->loadSceneNow("Board"));
    const unsigned place = eng->project().layerMask({"Place"});
    // The camera at y = 10 looks straight down; the screen centre is below it.
    const engine::Vec2 centre = eng->screenSize() * 0.5f;
    auto hit = physics->raycastFromScreen(centre, place);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Tile");
    EXPECT_NEAR(hit->point.y, 0.0f, 1e-3f);
    // The tile's scale makes it 2 wide: a point 0.9 off centre still hits, 1.1 does not.
    auto cam = engine::Camera::Main(scene());
    for (float off : {0.9f, 1.1f}) {
        const Vec3 s = cam->worldToScreenPoint({off, 0, 0});
        EXPECT_EQ(bool(physics->raycastFromScreen({s.x, s.y}, place)), off < 1.0f) << off;
    }
    // The capsule zone came in as a trigger; a Rigidbody does not make it solid.
    auto zone = physics->overlapSphere({5, 1.9f, 0}, 0.2f);
    ASSERT_EQ(zone.size(), 1u);
    EXPECT_TRUE(zone[0]->isTrigger());
}

TEST_F(PhysicsTest, OverlapSphereCountsEveryColliderInCreationOrder) {
    SceneObject& unit = ball("Unit", {1, 0, 0}, 0.5f, false);
    unit.setLayer("AliveUnit");
    unit.addComponent<engine::BoxCollider>().setTrigger(true);
    ball("Other", {-1, 0, 0}, 0.5f, true);  // Default layer
    ball("Outside", {5, 0, 0}, 0.5f, false);
    auto all = physics->overlapSphere({0, 0, 0}, 1.0f);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->object().name(), "Unit");
    EXPECT_EQ(all[1]->object().name(), "Unit");
    EXPECT_EQ(all[2]->object().name(), "Other");
    EXPECT_LT(all[0]->serial(), all[1]->serial());
    auto units = physics->overlapSphere({0, 0, 0}, 1.0f, eng->project().layerMask({"AliveUnit"}));
    EXPECT_EQ(units.size(), 2u);
    // Layer changes and deactivation count at once, without waiting for a step.
    unit.setLayer("Default");
    EXPECT_TRUE(
        physics->overlapSphere({0, 0, 0}, 1.0f, eng->project().layerMask({"AliveUnit"})).empty());
    unit.setActive(false);
    EXPECT_EQ(physics->overlapSphere({0, 0, 0}, 1.0f).size(), 1u);
}

TEST_F(PhysicsTest, QueriesSeeMovesAtOnceAndFieldChangesAfterASync) {
    SceneObject& unit = ball("Unit", {3, 0, 0}, 0.5f, false);
    ASSERT_TRUE(physics->overlapSphere({0, 0, 0}, 1.0f).empty());
    unit.getComponent<engine::SphereCollider>()->setRadius(2.5f);
    physics->syncTransforms();
    EXPECT_EQ(physics->overlapSphere({0, 0, 0}, 1.0f).size(), 1u) << "the grown sphere";
    unit.transform().setPosition({6, 0, 0});
    EXPECT_TRUE(physics->overlapSphere({0, 0, 0}, 1.0f).empty()) << "the move, without a step";
    SceneObject& other = ball("Other", {0.5f, 0, 0}, 0.1f, false);
    other.transform().setPosition({0.5f, 0, 0});  // where it already is
    EXPECT_EQ(physics->overlapSphere({0, 0, 0}, 1.0f).size(), 1u) << "a collider that joined";
}

// A query between steps sees a collider moved by its parent, and a move followed (or preceded)
// by more changes elsewhere than the transforms' ring of changes holds.
TEST_F(PhysicsTest, QueriesSeeMovesFromAboveAndAmongManyOtherChanges) {
    SceneObject& holder = scene().createObject("Holder");
    SceneObject& held = ball("Held", {3, 0, 0}, 0.5f, false);
    held.transform().setParent(&holder.transform());
    ball("Still", {-3, 0, 0}, 0.5f, false);
    std::vector<Transform*> props;
    for (int i = 0; i < 64; ++i) props.push_back(&scene().createObject("Prop").transform());
    auto heldAt = [&](Vec3 at) {
        const auto found = physics->overlapSphere(at, 0.1f);
        return found.size() == 1 && &found[0]->object() == &held;
    };
    ASSERT_TRUE(heldAt({3, 0, 0}));
    holder.transform().setPosition({1, 0, 0});
    EXPECT_TRUE(heldAt({4, 0, 0})) << "moved by its parent";
    // Other transforms change many times over between two queries, before and after the move.
    auto churn = [&] {
        for (unsigned k = 0; k < Transform::kChangeRing / props.size() + 1; ++k)
            for (Transform* t : props) t->setPosition({float(k), 1, 0});
    };
    churn();
    holder.transform().setPosition({2, 0, 0});
    EXPECT_TRUE(heldAt({5, 0, 0})) << "after many changes";
    holder.transform().setPosition({3, 0, 0});
    churn();
    EXPECT_TRUE(heldAt({6, 0, 0})) << "before many changes";
}

// Sphere queries between steps, in a world that spreads far beyond the query: moves,
// teleports, a layer change and the object's deactivation count at once, large zones reach in
// from far cells, and a plate wider than the whole field is found wherever the query is.
TEST_F(PhysicsTest, SphereQueriesBetweenStepsFollowEveryChange) {
    const unsigned units = eng->project().layerMask({"AliveUnit"});
    SceneObject& runner = ball("Runner", {500, 0, 0}, 0.5f, false);
    runner.setLayer("AliveUnit");
    SceneObject& zone = ball("Zone", {8.5f, 0, 0}, 8.0f, true);  // its edge 0.5 from the centre
    SceneObject& crate = scene().createObject("Crate");
    crate.transform().setPosition({0, 0, 3});
    crate.transform().setEulerAngles({0, 45, 0});
    // Its corner 1.41 from its centre.
    crate.addComponent<engine::BoxCollider>().setSize({2, 2, 2});
    SceneObject& plate = scene().createObject("Plate");
    plate.transform().setPosition({0, -1, 0});
    plate.addComponent<engine::BoxCollider>().setSize({2000, 0.2f, 2000});
    for (int i = 0; i < 200; ++i)
        ball("Crowd", {20.0f + float(i % 20), 0, float(i / 20)}, 0.5f, false);
    step();

    auto names = [&](Vec3 at, float radius, unsigned mask = engine::Physics::kAllLayers) {
        std::vector<std::string> out;
        for (Collider* c : physics->overlapSphere(at, radius, mask))
            out.push_back(c->object().name());
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names({0, 0, 0}, 1.0f), (Names{"Zone", "Plate"}));
    EXPECT_EQ(names({0, 0, 0}, 1.7f), (Names{"Zone", "Crate", "Plate"})) << "the box's corner";
    EXPECT_EQ(names({0, 0, 0}, 1.5f), (Names{"Zone", "Plate"})) << "short of the box's corner";
    EXPECT_EQ(names({0, 0, 0}, 1.0f, units), Names{});

    runner.transform().setPosition({0.2f, 0, 0});  // from far away, without a step
    EXPECT_EQ(names({0, 0, 0}, 1.0f, units), Names{"Runner"});
    EXPECT_EQ(names({-1000, -1, 700}, 0.5f), Names{"Plate"}) << "the plate, far from any cell";
    zone.transform().setPosition({9.5f, 0, 0});
    EXPECT_EQ(names({0, 0, 0}, 1.0f), (Names{"Runner", "Plate"})) << "the zone moved away";
    runner.setLayer("Default");
    EXPECT_EQ(names({0, 0, 0}, 1.0f, units), Names{}) << "a layer change";
    runner.setLayer("AliveUnit");
    runner.setActive(false);
    EXPECT_EQ(names({0, 0, 0}, 1.0f, units), Names{}) << "a deactivated object";
    runner.setActive(true);
    EXPECT_EQ(names({0, 0, 0}, 1.0f, units), Names{"Runner"}) << "back in the world";
    runner.transform().setPosition({-300, 0, 0});
    EXPECT_EQ(names({-300, 0, 0}, 0.1f, units), Names{"Runner"}) << "away again, at once";
    EXPECT_EQ(names({0, 0, 0}, 1.0f, units), Names{});
    step();
    EXPECT_EQ(names({0, 0, 0}, 1.7f), (Names{"Zone", "Crate", "Plate"})) << "after the step";
    EXPECT_EQ(names({29.5f, 0, 4.5f}, 0.25f).size(), 4u) << "between four of the crowd";
}

// Units walking the length of a field leave no cells behind them in the sphere queries' grid,
// and every collider is still found where it is while the cells around it come and go.
TEST_F(PhysicsTest, SphereQueryGridHoldsOnlyTheOccupiedCells) {
    std::vector<SceneObject*> standing, walkers;
    for (int i = 0; i < 100; ++i)
        standing.push_back(&ball("Stand", {3.0f * float(i % 10), 0, 3.0f * float(i / 10)}, 0.5f,
                                 false));
    for (int i = 0; i < 10; ++i)
        walkers.push_back(&ball("Walk", {-5, 0, 3.0f * float(i) + 1.5f}, 0.5f, false));
    auto found = [&](SceneObject& o) {
        for (Collider* c : physics->overlapSphere(o.transform().position(), 0.1f))
            if (&c->object() == &o) return true;
        return false;
    };
    // Half a unit a frame, about a cell, weaving between the rows of standing units.
    for (int t = 1; t <= 400; ++t) {
        for (size_t i = 0; i < walkers.size(); ++i)
            walkers[i]->transform().setPosition(
                {-5.0f + 0.5f * float(t), 0,
                 3.0f * float(i) + 1.5f + std::sin(0.1f * float(t) + float(i))});
        for (SceneObject* w : walkers) ASSERT_TRUE(found(*w)) << "a walker at frame " << t;
        if (t % 25 == 0) {
            for (SceneObject* o : standing) ASSERT_TRUE(found(*o)) << "a standing unit at " << t;
        }
        if (t % 4 == 0) step();
    }
    EXPECT_GT(physics->queryGridCells(), 0);
    EXPECT_LE(physics->queryGridCells(), physics->colliderCount());
    for (SceneObject* w : walkers) w->setActive(false);
    for (SceneObject* o : standing) ASSERT_TRUE(found(*o)) << "a standing unit, walkers gone";
    EXPECT_LE(physics->queryGridCells(), 100) << "the walkers' last cells";
}

// Tracks a trigger's partners from its reports; a second enter or an exit without an enter is
// a fault of the step's bookkeeping.
struct PartnerSet : engine::Script {
    std::set<const Collider*> partners;
    std::vector<std::string> faults;
    void OnTriggerEnter(Collider& other) override {
        if (!partners.insert(&other).second) faults.push_back("second enter");
    }
    void OnTriggerExit(Collider& other) override {
        if (!partners.erase(&other)) faults.push_back("exit without enter");
    }
};

// Sphere triggers among bodies of every kind and size, moved at random: after every step each
// trigger's partners are exactly what a sphere query over its shape finds (the queries take
// their candidates from Bullet's tree, not from the step's grid).
TEST_F(PhysicsTest, TriggerReportsAgreeWithSphereQueriesWhereverTheCollidersAre) {
    struct Case {
        const char* layout;
        int triggers, bodies;
        float field;        // side of the square they start in
        float triggerSize;  // radius; every trigger's grows by half of it after three steps
        float bodySize;     // largest radius or half extent
        float farAway;      // every other collider starts this far along x (0: none)
    } cases[] = {
        {"a crowd at constant density", 60, 60, 30, 2, 0.7f, 0},
        {"two crowds far apart", 40, 40, 20, 2, 0.7f, 1e5f},
        {"one trigger larger than the field", 1, 80, 20, 40, 0.7f, 1e5f},
        {"bodies larger than the triggers' cells", 40, 30, 30, 1, 12, 0},
        {"everything in one spot", 20, 20, 0.5f, 1, 0.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        SetUp();
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> unit(0, 1);
        auto spot = [&](int i) {
            return Vec3(unit(rng) * c.field + (i % 2 && c.farAway > 0 ? c.farAway : 0),
                        unit(rng) * 2 - 1, unit(rng) * c.field);
        };
        std::vector<SceneObject*> all;
        std::vector<engine::SphereCollider*> triggers;
        for (int i = 0; i < c.triggers; ++i) {
            SceneObject& o = scene().createObject("Trigger");
            o.transform().setPosition(spot(i));
            auto& s = o.addComponent<engine::SphereCollider>();
            s.setRadius(c.triggerSize * (0.5f + unit(rng)));
            s.setTrigger(true);
            o.addComponent<PartnerSet>();
            triggers.push_back(&s);
            all.push_back(&o);
        }
        for (int i = 0; i < c.bodies; ++i) {
            SceneObject& o = scene().createObject("Body");
            o.transform().setPosition(spot(i));
            o.transform().setEulerAngles({unit(rng) * 90, unit(rng) * 360, 0});
            const float size = c.bodySize * (0.2f + 0.8f * unit(rng));
            switch (i % 3) {
                case 0: o.addComponent<engine::SphereCollider>().setRadius(size); break;
                case 1: {
                    auto& cap = o.addComponent<engine::CapsuleCollider>();
                    cap.setRadius(size * 0.5f);
                    cap.setHeight(size * 3);
                    break;
                }
                default: o.addComponent<engine::BoxCollider>().setSize(Vec3(size * 2, size, size));
            }
            all.push_back(&o);
        }
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE("step " + std::to_string(round));
            step();
            for (size_t i = 0; i < triggers.size(); ++i) {
                engine::SphereCollider* t = triggers[i];
                const auto& heard = t->object().getComponent<PartnerSet>();
                EXPECT_EQ(heard->faults, std::vector<std::string>{}) << "trigger " << i;
                std::set<const Collider*> want;
                for (Collider* o : physics->overlapSphere(
                         t->transform().transformPoint(t->center()), t->scaledSize().x))
                    if (!o->isTrigger() && &o->object() != &t->object()) want.insert(o);
                EXPECT_EQ(heard->partners, want) << "trigger " << i;
            }
            if (round == 2)
                for (engine::SphereCollider* t : triggers) t->setRadius(t->radius() * 1.5f);
            for (SceneObject* o : all) {
                const Vec3 by = Vec3(unit(rng) - 0.5f, 0, unit(rng) - 0.5f) * c.triggerSize;
                o->transform().setPosition(o->transform().position() + by);
            }
        }
        int overlaps = 0;
        for (engine::SphereCollider* t : triggers)
            overlaps += static_cast<int>(t->object().getComponent<PartnerSet>()->partners.size());
        EXPECT_EQ(physics->overlapCount(), overlaps);
        EXPECT_GT(overlaps, 0) << "the layout should make some overlaps";
    }
}

// A crowd where few change at each step, as in a long fight: most stand, some take a small
// step, one leaves for far away and one comes back, bodies switch between layers a zone meets
// and one it does not, a body turns into a trigger and back, grows, or leaves the world and
// returns, and now and then the ground plate under everyone moves; a query between steps may
// see the changes first. After every step each trigger's partners are exactly what a sphere
// query over it finds among the bodies its layer meets: a trigger that nothing near it changed
// keeps its partners, and no change is missed.
TEST_F(PhysicsTest, TriggerReportsFollowTheFewThatChangeAmongManyThatStand) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0, 1);
    const auto& project = eng->project();
    auto spot = [&] { return Vec3(unit(rng) * 40, 0, unit(rng) * 40); };
    std::vector<engine::SphereCollider*> triggers;
    std::vector<Collider*> bodies;
    for (int i = 0; i < 60; ++i) {
        SceneObject& o = scene().createObject("Trigger");
        o.transform().setPosition(spot());
        if (i % 2) o.setLayer("Zone");
        auto& t = o.addComponent<engine::SphereCollider>();
        t.setRadius(1 + 2 * unit(rng));
        t.setTrigger(true);
        o.addComponent<PartnerSet>();
        triggers.push_back(&t);
    }
    for (int i = 0; i < 90; ++i) {
        SceneObject& o = scene().createObject("Body");
        o.transform().setPosition(spot());
        o.transform().setEulerAngles({0, unit(rng) * 360, 0});
        o.setLayer(i % 2 ? "AliveUnit" : "OnBoardUnit");
        if (i % 3 == 0) {
            bodies.push_back(&o.addComponent<engine::SphereCollider>());
        } else if (i % 3 == 1) {
            auto& cap = o.addComponent<engine::CapsuleCollider>();
            cap.setRadius(0.4f);
            cap.setHeight(1.5f);
            bodies.push_back(&cap);
        } else {
            auto& box = o.addComponent<engine::BoxCollider>();
            box.setSize({1.2f, 1, 0.6f});
            bodies.push_back(&box);
        }
    }
    SceneObject& plate = scene().createObject("Plate");
    plate.transform().setPosition({20, -0.3f, 20});
    plate.addComponent<engine::BoxCollider>().setSize({60, 0.2f, 60});
    bodies.push_back(plate.getComponent<engine::BoxCollider>());

    // The bodies a sphere trigger overlaps, by a query.
    auto partnersOf = [&](const engine::SphereCollider& t) {
        std::set<const Collider*> want;
        for (Collider* o : physics->overlapSphere(t.transform().transformPoint(t.center()),
                                                  t.scaledSize().x))
            if (!o->isTrigger() && project.layersMeet(o->layer(), t.layer())) want.insert(o);
        return want;
    };
    Collider* far = nullptr;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("step " + std::to_string(round));
        step();
        size_t overlaps = 0;
        for (size_t i = 0; i < triggers.size(); ++i) {
            const auto& heard = triggers[i]->object().getComponent<PartnerSet>();
            EXPECT_EQ(heard->faults, std::vector<std::string>{}) << "trigger " << i;
            EXPECT_EQ(heard->partners, partnersOf(*triggers[i])) << "trigger " << i;
            overlaps += heard->partners.size();
        }
        for (Collider* b : bodies)  // the bodies that are triggers for now
            if (b->isTrigger() && b->inWorld())
                overlaps += partnersOf(static_cast<engine::SphereCollider&>(*b)).size();
        EXPECT_EQ(physics->overlapCount(), static_cast<int>(overlaps));
        auto any = [&](size_t n) { return static_cast<size_t>(unit(rng) * float(n)) % n; };
        for (int k = 0; k < 4; ++k) {  // a few small steps, of triggers and bodies alike
            engine::Transform& tt = triggers[any(triggers.size())]->transform();
            tt.setPosition(tt.position() + Vec3(unit(rng) - 0.5f, 0, unit(rng) - 0.5f));
            engine::Transform& bt = bodies[any(bodies.size() - 1)]->transform();
            bt.setPosition(bt.position() + Vec3(unit(rng) - 0.5f, 0, unit(rng) - 0.5f));
        }
        Collider* b = bodies[any(bodies.size() - 1)];
        switch (round % 6) {
            case 0:  // far away, for one step (the grid is hashed while it is there)
                b->transform().setPosition({1e4f, 0, 1e4f});
                far = b;
                break;
            case 1:
                far->transform().setPosition(spot());
                break;
            case 2: b->object().setLayer(b->layer() == project.layer("AliveUnit") ? "OnBoardUnit"
                                                                              : "AliveUnit");
                    break;
            case 3:  // spheres only, so that the check above can query over them
                if (b->kind() == Collider::Kind::Sphere) b->setTrigger(!b->isTrigger());
                break;
            case 4: b->setEnabled(!b->enabled()); break;
            default:
                if (auto* sphere = dynamic_cast<engine::SphereCollider*>(b))
                    sphere->setRadius(sphere->radius() * 1.5f);
                // Half the field off the plate, then back.
                plate.transform().setPosition({round % 12 == 5 ? 50.0f : 20.0f, -0.3f, 20});
        }
        // Every other time a query brings the world up to date with the changes first.
        if (round % 2) physics->overlapSphere({20, 0, 20}, 1.0f);
    }
    EXPECT_GT(physics->overlapCount(), 0) << "the layout should make some overlaps";
}

// A standing trigger and a body that moves only inside the outermost cells the trigger covers,
// on each of its four sides: the trigger must look again although nothing else changed. With a
// single trigger of radius 1 the cells are 1 wide; the trigger at (0.5, 0.5) covers cells -1..1.
TEST_F(PhysicsTest, AStandingTriggerHearsABodyMovingAtTheEdgeOfItsCells) {
    const struct {
        const char* side;
        Vec3 away, near;  // 1.3 and 1.15 from the trigger's centre; a radius of 0.2 meets at 1.2
    } cases[] = {
        {"right", {1.8f, 0, 0.5f}, {1.65f, 0, 0.5f}},
        {"left", {-0.8f, 0, 0.5f}, {-0.65f, 0, 0.5f}},
        {"far", {0.5f, 0, 1.8f}, {0.5f, 0, 1.65f}},
        {"near", {0.5f, 0, -0.8f}, {0.5f, 0, -0.65f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        SetUp();
        ball("Range", {0.5f, 0, 0.5f}, 1.0f, true);
        SceneObject& unit = ball("Unit", c.away, 0.2f, false);
        for (int i = 0; i < 20; ++i)  // enough colliders that two marks are worth making
            ball("Bystander", {5.0f + float(i), 0, 5}, 0.2f, false);
        step();
        step();
        ASSERT_TRUE(g_reports.empty());
        unit.transform().setPosition(c.near);
        step();
        EXPECT_EQ(g_reports, (std::vector<std::string>{"Range>Unit:enter", "Unit>Range(T):enter"}));
        g_reports.clear();
        unit.transform().setPosition(c.away);
        step();
        EXPECT_EQ(g_reports, (std::vector<std::string>{"Range>Unit:exit", "Unit>Range(T):exit"}));
    }
}

// The test project's matrix: "Zone" meets only "Default" and "AliveUnit"; layers without a row
// meet everything.
TEST_F(PhysicsTest, CollisionMatrixDecidesWhichLayersPair) {
    SceneObject& zone = ball("Zone", {0, 0, 0}, 2.0f, true);
    zone.setLayer("Zone");
    SceneObject& unit = ball("Unit", {0.5f, 0, 0}, 0.5f, false);
    unit.setLayer("OnBoardUnit");
    SceneObject& ground = ball("Ground", {-0.5f, 0, 0}, 0.5f, false);
    ground.setLayer("Ground");
    step();
    EXPECT_TRUE(g_reports.empty()) << "neither the board unit nor the ground meets a zone";
    // A trigger on a layer without a row ("Ground", kept from the zone) meets the board unit.
    SceneObject& probe = ball("Probe", {0, 0, 0}, 0.2f, true);
    probe.setLayer("Ground");
    step();
    EXPECT_EQ(g_reports, (std::vector<std::string>{"Unit>Probe(T):enter", "Probe>Unit:enter",
                                                   "Ground>Probe(T):enter", "Probe>Ground:enter"}));
    scene().destroy(probe);
    step();
    g_reports.clear();

    // Layer changes count at the next step, both ways.
    unit.setLayer("AliveUnit");
    EXPECT_TRUE(g_reports.empty());
    step();
    EXPECT_EQ(g_reports, (std::vector<std::string>{"Zone>Unit:enter", "Unit>Zone(T):enter"}));
    g_reports.clear();
    unit.setLayer("OnBoardUnit");
    step();
    EXPECT_EQ(g_reports, (std::vector<std::string>{"Zone>Unit:exit", "Unit>Zone(T):exit"}));
    EXPECT_EQ(physics->overlapCount(), 0);

    // Queries keep their own masks: the zone's sphere still finds the board unit.
    auto found = physics->overlapSphere({0, 0, 0}, 2.0f, eng->project().layerMask({"OnBoardUnit"}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->object().name(), "Unit");
}

// Changes of a collider that stands still, each seen at the next step although its transform
// did not change: its own fields and its object's layer. Each case starts apart (or kept apart),
// the change brings the pair together, and undoing it parts them again; a change undone before
// the step changes nothing.
TEST_F(PhysicsTest, ChangesOfAStandingColliderCountAtTheNextStep) {
    struct Case {
        const char* what;
        std::function<void(SceneObject& zone, SceneObject& unit)> setUp, change, undo;
    };
    auto sphere = [](SceneObject& o) -> engine::SphereCollider& {
        return *o.getComponent<engine::SphereCollider>();
    };
    const auto none = [](SceneObject&, SceneObject&) {};
    const std::vector<Case> cases = {
        {"the trigger's radius", none,
         [&](SceneObject& z, SceneObject&) { sphere(z).setRadius(3); },
         [&](SceneObject& z, SceneObject&) { sphere(z).setRadius(1); }},
        {"the body's radius", none,
         [&](SceneObject&, SceneObject& u) { sphere(u).setRadius(2.5f); },
         [&](SceneObject&, SceneObject& u) { sphere(u).setRadius(0.5f); }},
        {"the body's centre", none,
         [&](SceneObject&, SceneObject& u) { sphere(u).setCenter({-2.5f, 0, 0}); },
         [&](SceneObject&, SceneObject& u) { sphere(u).setCenter({0, 0, 0}); }},
        {"the trigger's centre", none,
         [&](SceneObject& z, SceneObject&) { sphere(z).setCenter({2.5f, 0, 0}); },
         [&](SceneObject& z, SceneObject&) { sphere(z).setCenter({0, 0, 0}); }},
        {"the body's trigger flag",
         [&](SceneObject&, SceneObject& u) {
             sphere(u).setRadius(2.5f);
             sphere(u).setTrigger(true);  // two triggers never pair
         },
         [&](SceneObject&, SceneObject& u) { sphere(u).setTrigger(false); },
         [&](SceneObject&, SceneObject& u) { sphere(u).setTrigger(true); }},
        {"the body's layer",
         [&](SceneObject& z, SceneObject& u) {
             sphere(u).setRadius(2.5f);
             z.setLayer("Zone");
             u.setLayer("OnBoardUnit");  // does not meet a zone
         },
         [&](SceneObject&, SceneObject& u) { u.setLayer("AliveUnit"); },
         [&](SceneObject&, SceneObject& u) { u.setLayer("OnBoardUnit"); }},
        {"the trigger's layer",
         [&](SceneObject& z, SceneObject& u) {
             sphere(u).setRadius(2.5f);
             z.setLayer("Zone");
             u.setLayer("OnBoardUnit");
         },
         // A layer without a row of its own meets every layer.
         [&](SceneObject& z, SceneObject&) { z.setLayer("Ground"); },
         [&](SceneObject& z, SceneObject&) { z.setLayer("Zone"); }},
        {"a box's size",
         [&](SceneObject&, SceneObject& u) {
             sphere(u).setEnabled(false);
             u.addComponent<engine::BoxCollider>().setSize({1, 1, 1});
         },
         [&](SceneObject&, SceneObject& u) {
             u.getComponent<engine::BoxCollider>()->setSize({5, 1, 1});
         },
         [&](SceneObject&, SceneObject& u) {
             u.getComponent<engine::BoxCollider>()->setSize({1, 1, 1});
         }},
        {"a capsule's height",
         [&](SceneObject&, SceneObject& u) {
             sphere(u).setEnabled(false);
             u.transform().setPosition(u.transform().position() + Vec3(-3, 3, 0));
             auto& cap = u.addComponent<engine::CapsuleCollider>();
             cap.setRadius(0.5f);
             cap.setHeight(1);
         },
         [&](SceneObject&, SceneObject& u) {
             u.getComponent<engine::CapsuleCollider>()->setHeight(6);
         },
         [&](SceneObject&, SceneObject& u) {
             u.getComponent<engine::CapsuleCollider>()->setHeight(1);
         }},
    };
    // Each change alone, and among more transform changes than the ring of the latest changes
    // holds (the step then looks at every collider), made by a bystander stepping along.
    SceneObject& bystander = scene().createObject("Bystander");
    float along = 0;
    auto flood = [&](std::uint32_t moves) {
        for (std::uint32_t k = 0; k < moves; ++k) {
            bystander.transform().setPosition({along += 1, -500, 0});
            (void)bystander.transform().position();  // so that the next move is a change again
        }
    };
    int i = 0;
    for (const std::uint32_t moves : {0u, Transform::kChangeRing + 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (moves ? ", among many moves" : ""));
            // Each pair far from the others, among the colliders of the earlier cases.
            const Vec3 at(100.0f * static_cast<float>(++i), 0, 0);
            SceneObject& zone = ball("Zone", at, 1, true);
            SceneObject& unit = ball("Unit", at + Vec3(3, 0, 0), 0.5f, false);
            c.setUp(zone, unit);
            step();
            step();
            ASSERT_TRUE(g_reports.empty()) << "apart before the change";
            c.undo(zone, unit);
            c.change(zone, unit);
            c.undo(zone, unit);
            flood(moves);
            step();
            EXPECT_TRUE(g_reports.empty()) << "a change undone before the step is none";
            c.change(zone, unit);
            EXPECT_TRUE(g_reports.empty()) << "nothing before the step";
            flood(moves);
            step();
            EXPECT_EQ(g_reports,
                      (std::vector<std::string>{"Zone>Unit:enter", "Unit>Zone(T):enter"}));
            EXPECT_EQ(physics->overlapCount(), 1);
            g_reports.clear();
            step();
            EXPECT_TRUE(g_reports.empty()) << "a step with nothing changed reports nothing";
            c.undo(zone, unit);
            flood(moves);
            step();
            const std::string other = sphere(unit).isTrigger() ? "Unit(T)" : "Unit";
            EXPECT_EQ(g_reports, (std::vector<std::string>{"Zone>" + other + ":exit",
                                                           "Unit>Zone(T):exit"}));
            EXPECT_EQ(physics->overlapCount(), 0);
            g_reports.clear();
        }
    }
}

// A collider on an object made after another was freed: its transform takes the freed place in
// the transforms' version table (and its collider the freed slot of the world), and the world
// must take it as new and follow its moves, not keep what it saw of the freed one.
TEST_F(PhysicsTest, AColliderOnAFreedTransformsPlaceIsFollowed) {
    ball("Zone", {0, 0, 0}, 1, true);
    SceneObject& old = ball("Old", {0.5f, 0, 0}, 0.5f, false);
    step();
    g_reports.clear();
    const std::uint32_t place = old.transform().versionSlot();
    scene().destroy(old);
    step();
    EXPECT_EQ(g_reports, (std::vector<std::string>{"Zone>Old:exit", "Old>Zone(T):exit"}));
    g_reports.clear();

    SceneObject& fresh = ball("Fresh", {10, 0, 0}, 0.5f, false);
    ASSERT_EQ(fresh.transform().versionSlot(), place) << "the freed place is handed out first";
    step();
    EXPECT_TRUE(g_reports.empty()) << "the fresh body is where it was made, not where Old was";
    fresh.transform().setPosition({0.5f, 0, 0});
    EXPECT_EQ(physics->overlapSphere({0.5f, 0, 0}, 0.1f).size(), 2u) << "a query sees the move";
    step();
    EXPECT_EQ(g_reports, (std::vector<std::string>{"Zone>Fresh:enter", "Fresh>Zone(T):enter"}));
}

}  // namespace
