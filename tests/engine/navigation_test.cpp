#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/navigation/navigation.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"

namespace {

using engine::NavMeshAgent;
using engine::Vec3;

// An engine with navigation on `scene` of the navigation test content, agents dozing or
// not; a scene that fails to load stops the test.
void OpenScene(const char* scene, bool dozing, std::unique_ptr<engine::Engine>& eng,
               engine::Navigation*& nav) {
    engine::EngineConfig cfg;
    cfg.contentDir = std::filesystem::path(MERGEFRONT_TEST_CONTENT_DIR) / "navigation";
    cfg.dataDir = std::filesystem::temp_directory_path() /
                  ("mergefront-navigation-test-" + std::to_string(::getpid()));
    cfg.consoleLog = false;
    eng = std::make_unique<engine::Engine>(cfg);
    nav = &engine::InstallNavigation(*eng);
    nav->setDozing(dozing);
    ASSERT_TRUE(eng->loadSceneNow(scene)) << "scene " << scene;
}

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override { open("Battle"); }
    void open(const char* scene) {
        ASSERT_NO_FATAL_FAILURE(OpenScene(scene, true, eng, nav));
        if (auto* o = eng->scene()->find("Knight")) knight = o->getComponent<NavMeshAgent>();
    }
    // Runs frames of 1/30 s until `done` or `seconds` pass; returns the seconds taken.
    template <class F>
    float runUntil(float seconds, F done) {
        float t = 0;
        for (; t < seconds && !done(); t += 1.0f / 30) eng->frame(1.0f / 30);
        return t;
    }
    Vec3 pos() const { return knight->transform().position(); }
    float distanceTo(const Vec3& p) const {
        return glm::length(Vec3(pos().x - p.x, 0, pos().z - p.z));
    }

    std::unique_ptr<engine::Engine> eng;
    engine::Navigation* nav = nullptr;
    NavMeshAgent* knight = nullptr;
};

// How long the build takes is measured by BM_NavMeshBuild, not here: a busy machine would fail a
// timed check.
TEST_F(NavigationTest, BattleGroundBuildsAndKeepsTheRadiusFromTheEdges) {
    ASSERT_TRUE(nav->hasMesh());
    EXPECT_GT(nav->lastBuildSeconds(), 0.0f);
    Vec3 p;
    ASSERT_TRUE(nav->nearestPoint({11, 0, 0}, p, 4));
    // The edge at x = 10, less the agent radius, less up to two cells of voxel rounding.
    EXPECT_LE(p.x, 9.5f);
    EXPECT_GE(p.x, 9.1f);
    EXPECT_NEAR(p.y, 0.0f, 0.15f);
    ASSERT_TRUE(nav->nearestPoint({0, 1, 0}, p));
    EXPECT_NEAR(p.y, 0.0f, 0.15f);
    EXPECT_FALSE(nav->nearestPoint({0, 0, 100}, p, 2));
}

TEST_F(NavigationTest, AgentReachesItsDestinationFacingTheWayItWalked) {
    ASSERT_TRUE(knight->onNavMesh());
    const Vec3 goal{3, 0, 20};
    ASSERT_TRUE(knight->setDestination(goal));
    EXPECT_EQ(knight->destination(), goal);
    // 40 units at 4 units/s: about 10 s.
    const float took = runUntil(20, [&] { return distanceTo(goal) < 0.2f; });
    EXPECT_LT(took, 13.0f);
    EXPECT_GT(took, 9.0f) << "faster than its speed allows";
    EXPECT_GT(knight->transform().forward().z, 0.9f);
    runUntil(2, [] { return false; });
    EXPECT_LT(distanceTo(goal), 0.2f) << "stays at the destination";
}

TEST_F(NavigationTest, ResetPathAndIsStoppedHaltTheAgent) {
    for (const char* how : {"resetPath", "isStopped"}) {
        SCOPED_TRACE(how);
        ASSERT_NO_FATAL_FAILURE(open("Battle"));
        knight->setDestination({0, 0, 20});
        runUntil(1, [] { return false; });
        ASSERT_GT(pos().z, -18.0f) << "walking";
        if (std::string(how) == "resetPath")
            knight->resetPath();
        else
            knight->isStopped = true;
        runUntil(1, [] { return false; });  // brakes at 20 units/s^2 from 4 units/s: 0.4 units
        const Vec3 stopped = pos();
        runUntil(2, [] { return false; });
        EXPECT_LT(glm::length(pos() - stopped), 0.01f);
        EXPECT_LT(glm::length(knight->velocity()), 0.01f);
        EXPECT_EQ(knight->hasPath(), std::string(how) == "isStopped");
    }
}

// A cleared path forgets its point: the destination reads as the agent's own position, so
// steering again towards the same point walks again.
TEST_F(NavigationTest, ResetPathForgetsTheDestinationAndTheSamePointWalksAgain) {
    const Vec3 goal{0, 0, 20};
    knight->setDestination(goal);
    runUntil(1, [] { return false; });
    knight->resetPath();
    EXPECT_EQ(knight->destination(), pos());
    runUntil(1, [] { return false; });
    const Vec3 stopped = pos();
    ASSERT_NE(knight->destination(), goal);
    ASSERT_TRUE(knight->setDestination(goal));
    EXPECT_EQ(knight->destination(), goal);
    runUntil(1, [] { return false; });
    EXPECT_GT(pos().z, stopped.z + 1.0f) << "walks again";
}

TEST_F(NavigationTest, StoppingDistanceHaltsShortOfTheDestination) {
    knight->stoppingDistance = 3;
    knight->setDestination({0, 0, 0});
    runUntil(10, [] { return false; });
    EXPECT_NEAR(distanceTo({0, 0, 0}), 3.0f, 0.6f);
    EXPECT_FALSE(knight->hasPath());
}

// A unit that has stood still for a while (no path, or stopped) is still in everybody's way:
// one walking through its place goes round it, and one that lands on it pushes it aside as it
// is pushed itself. Each case starts from a Guard (radius 0.5) left standing for 2 s.
TEST_F(NavigationTest, AnAgentStandingStillIsStillAvoidedAndPushed) {
    enum class How { WalksThrough, LandsOnIt };
    for (How how : {How::WalksThrough, How::LandsOnIt}) {
        SCOPED_TRACE(how == How::WalksThrough ? "walks through" : "lands on it");
        ASSERT_NO_FATAL_FAILURE(open("Battle"));
        engine::SceneObject& guardObject = eng->scene()->createObject("Guard");
        guardObject.transform().setPosition({0, 0, 0});
        NavMeshAgent& guard = guardObject.addComponent<NavMeshAgent>();
        guard.isStopped = how == How::LandsOnIt;
        runUntil(2, [] { return false; });
        const Vec3 stood = guard.transform().position();
        const auto apart = [&] {
            const Vec3 d = guard.transform().position() - pos();
            return std::hypot(d.x, d.z);
        };
        if (how == How::WalksThrough) {
            const Vec3 goal{0, 0, 20};
            ASSERT_TRUE(knight->setDestination(goal));
            float closest = 1e9f;
            runUntil(20, [&] {
                closest = std::min(closest, apart());
                return distanceTo(goal) < 0.3f;
            });
            EXPECT_LT(distanceTo(goal), 0.3f) << "got past";
            EXPECT_GT(closest, 0.9f) << "walked through the guard (radii 0.5 + 0.5)";
        } else {
            knight->transform().setPosition({0.3f, 0, 0.1f});
            runUntil(1, [] { return false; });
            EXPECT_GT(apart(), 0.95f) << "still overlapping";
            EXPECT_GT(glm::length(guard.transform().position() - stood), 0.2f)
                << "the guard did not give way: only the newcomer moved";
        }
        // Once nothing touches it, the guard stands where it was left.
        const Vec3 left = guard.transform().position();
        runUntil(1, [] { return false; });
        EXPECT_LT(glm::length(guard.transform().position() - left), 0.01f);
    }
}

// A newcomer that lands beside a standing agent pushes it aside wherever on the ground that is:
// next to the crowd's grid lines (every 6 units) on either side, and at the ground's ends.
TEST_F(NavigationTest, ANewcomerPushesTheStandingAgentItLandsBesideAnywhere) {
    const Vec3 spots[] = {{-7.9f, 0, -21.0f}, {5.95f, 0, -12.05f}, {6.05f, 0, 0.02f},
                          {-6.0f, 0, 12.0f},  {0.1f, 0, 23.9f},    {7.5f, 0, 6.1f}};
    std::vector<NavMeshAgent*> posts;
    for (const Vec3& at : spots) {
        engine::SceneObject& o = eng->scene()->createObject("Post" + std::to_string(posts.size()));
        o.transform().setPosition(at);
        posts.push_back(&o.addComponent<NavMeshAgent>());
    }
    runUntil(1, [] { return false; });  // nobody walks: everyone comes to rest
    std::vector<Vec3> stood;
    for (NavMeshAgent* p : posts) stood.push_back(p->transform().position());
    for (size_t i = 0; i < posts.size(); ++i) {
        engine::SceneObject& o = eng->scene()->createObject("Newcomer" + std::to_string(i));
        o.transform().setPosition(stood[i] + Vec3(0.3f, 0, 0.1f));
        o.addComponent<NavMeshAgent>();
    }
    runUntil(1, [] { return false; });
    for (size_t i = 0; i < posts.size(); ++i)
        EXPECT_GT(glm::length(posts[i]->transform().position() - stood[i]), 0.2f)
            << "post " << i << " at (" << stood[i].x << ", " << stood[i].z
            << ") did not give way: only the newcomer moved";
}

// A stopped agent that has come to rest walks on once released, along the path it kept.
TEST_F(NavigationTest, AStoppedAgentAtRestWalksOnWhenReleased) {
    const Vec3 goal{0, 0, 20};
    knight->setDestination(goal);
    knight->isStopped = true;
    runUntil(2, [] { return false; });
    const Vec3 stopped = pos();
    knight->isStopped = false;
    EXPECT_LT(runUntil(15, [&] { return distanceTo(goal) < 0.3f; }), 15.0f);
    EXPECT_GT(glm::length(pos() - stopped), 30.0f);
}

TEST_F(NavigationTest, DisabledAgentHoldsStillAndReturnsWhereItsObjectIs) {
    knight->setDestination({0, 0, 20});
    knight->setEnabled(false);
    EXPECT_EQ(nav->agentCount(), 0);
    const Vec3 start = pos();
    runUntil(1, [] { return false; });
    EXPECT_EQ(pos(), start);
    // Moved while out of the crowd, above the ground: back in, snapped down onto the mesh.
    knight->transform().setPosition({5, 1.5f, 5});
    knight->setEnabled(true);
    EXPECT_EQ(nav->agentCount(), 1);
    EXPECT_NEAR(pos().y, 0.0f, 0.15f);
    EXPECT_NEAR(pos().x, 5.0f, 0.05f);
    // It kept its destination and walks on from there.
    EXPECT_LT(runUntil(10, [&] { return distanceTo({0, 0, 20}) < 0.3f; }), 10.0f);
}

TEST_F(NavigationTest, AgentsOfDeactivatedAndDestroyedObjectsLeaveTheCrowd) {
    engine::SceneObject& other = eng->scene()->createObject("Other");
    other.transform().setPosition({2, 0, 0});
    other.addComponent<NavMeshAgent>();
    EXPECT_EQ(nav->agentCount(), 2);
    knight->object().setActive(false);
    EXPECT_EQ(nav->agentCount(), 1);
    eng->scene()->destroy(other);
    eng->frame(0.1f);
    EXPECT_EQ(nav->agentCount(), 0);
    knight->object().setActive(true);
    EXPECT_EQ(nav->agentCount(), 1);
    // A warp in code: the agent continues from where its object was put.
    knight->transform().setPosition({-4, 0, 10});
    eng->frame(0.1f);
    EXPECT_NEAR(pos().x, -4.0f, 0.1f);
    EXPECT_NEAR(pos().z, 10.0f, 0.1f);
}

// Switched on beside the mesh (a unit dropped just off the walkable ground), an agent steps onto
// its nearest point; too far from it, the agent stays out of the crowd and the log names it.
TEST_F(NavigationTest, AnAgentSwitchedOnBesideTheMeshStepsOntoItOrSaysWhy) {
    Vec3 edge;
    ASSERT_TRUE(nav->nearestPoint({40, 0, 0}, edge, 100));
    knight->setEnabled(false);
    knight->transform().setPosition(edge + Vec3(2, 0, 0));
    knight->setEnabled(true);
    EXPECT_EQ(nav->agentCount(), 1);
    eng->frame(1.0f / 30);
    EXPECT_LT(distanceTo(edge), 0.5f);

    knight->setEnabled(false);
    knight->transform().setPosition({0, 0, 100});
    knight->setEnabled(true);
    EXPECT_EQ(nav->agentCount(), 0);
    bool named = false;
    for (auto& e : eng->log().entries())
        named =
            named || (e.level == engine::LogLevel::Warning &&
                      e.text.find("'Knight' is not near the walkable mesh") != std::string::npos);
    EXPECT_TRUE(named);
}

// The crowd has room for the battle it holds: an agent joining a full crowd doubles its room, and
// every agent goes on exactly as it would have in a crowd that had the room from the start,
// whether it was walking, pressed among others, standing, or just given a new destination.
TEST_F(NavigationTest, AFullCrowdGrowsAndItsAgentsGoOnAsBefore) {
    // Two squads crossing each other's path; the Knight stands in the middle of the crossing.
    const auto fill = [&](int count) {
        std::vector<NavMeshAgent*> walkers;
        for (int i = 0; i < count; ++i) {
            engine::SceneObject& o = eng->scene()->createObject("Walker" + std::to_string(i));
            const bool north = i % 2 == 0;
            o.transform().setPosition(
                {(i / 2 % 8) * 1.1f - 4.0f, 0, (north ? -12.0f : 0.0f) - (i / 16) * 1.1f});
            walkers.push_back(&o.addComponent<NavMeshAgent>());
        }
        return walkers;
    };
    const auto sendAll = [](const std::vector<NavMeshAgent*>& walkers, float z) {
        for (size_t i = 0; i < walkers.size(); ++i)
            walkers[i]->setDestination(
                {walkers[i]->transform().position().x, 0, i % 2 == 0 ? z : -z});
    };
    const auto spare = [&] {
        // Far from everyone: it takes no part in anyone's steering.
        eng->scene()->createObject("Spare").transform().setPosition({9, 0, 28});
        return &eng->scene()->find("Spare")->addComponent<NavMeshAgent>();
    };
    constexpr int kBeforeGrowing = 45, kAfter = 60;  // frames of 1/30 s

    // In a crowd that fills up and grows while everyone is on the move.
    knight->transform().setPosition({0, 0, -6});
    const int room = nav->capacity();
    ASSERT_EQ(room, engine::Navigation::kFirstCapacity);
    std::vector<NavMeshAgent*> walkers = fill(room - 1);
    ASSERT_EQ(nav->agentCount(), room);
    sendAll(walkers, 12);
    runUntil(kBeforeGrowing / 30.0f, [] { return false; });
    for (size_t i = 0; i < walkers.size(); i += 3) walkers[i]->setDestination({8, 0, -6});
    spare();
    EXPECT_EQ(nav->capacity(), 2 * room);
    EXPECT_EQ(nav->agentCount(), room + 1);
    runUntil(kAfter / 30.0f, [] { return false; });
    std::vector<Vec3> grown;
    for (NavMeshAgent* w : walkers) grown.push_back(w->transform().position());
    grown.push_back(pos());

    // The same with the room there from the start (the spare one joins before the mesh is
    // built, so the crowd is sized for all of them and everyone takes the same place).
    ASSERT_NO_FATAL_FAILURE(open("Battle"));
    knight->transform().setPosition({0, 0, -6});
    walkers = fill(room - 1);
    spare();
    ASSERT_TRUE(nav->build());
    ASSERT_EQ(nav->capacity(), 2 * room);
    sendAll(walkers, 12);
    runUntil(kBeforeGrowing / 30.0f, [] { return false; });
    for (size_t i = 0; i < walkers.size(); i += 3) walkers[i]->setDestination({8, 0, -6});
    runUntil(kAfter / 30.0f, [] { return false; });
    for (size_t i = 0; i < walkers.size(); ++i)
        EXPECT_EQ(walkers[i]->transform().position(), grown[i]) << walkers[i]->object().name();
    EXPECT_EQ(pos(), grown.back()) << "the Knight";
}

// A crowd that stands for a while, far from anyone walking, is still the same crowd: agents
// that join afterwards take the places the others left free, one that joins a full crowd grows
// it, a standing agent whose size was changed meanwhile is gone round at its new size, and
// everyone else stands exactly where they stood.
TEST_F(NavigationTest, AgentsStandingFarFromAnyWalkerKeepTheirPlacesAndTheirSize) {
    std::vector<NavMeshAgent*> posts;  // two blocks beside the Knight's way up the middle
    for (int row = 0; row < 10; ++row)
        for (float x : {-8.0f, -6.0f, -4.0f, 4.0f, 6.0f, 8.0f}) {
            engine::SceneObject& o =
                eng->scene()->createObject("Post" + std::to_string(posts.size()));
            o.transform().setPosition({x, 0, -22.5f + row * 2.5f});
            posts.push_back(&o.addComponent<NavMeshAgent>());
        }
    engine::SceneObject& bigObject = eng->scene()->createObject("Big");
    bigObject.transform().setPosition({0, 0, 10});
    NavMeshAgent& big = bigObject.addComponent<NavMeshAgent>();
    ASSERT_EQ(nav->agentCount(), 62);
    runUntil(1, [] { return false; });  // nobody walks: everyone comes to rest

    // A place is left free among the standing ones and taken again, then the crowd fills up
    // and grows.
    posts[7]->setEnabled(false);
    const auto join = [&](const std::string& name, const Vec3& at) {
        engine::SceneObject& o = eng->scene()->createObject(name);
        o.transform().setPosition(at);
        o.addComponent<NavMeshAgent>();
    };
    join("Newcomer", {0, 0, 28});
    join("Late1", {-8, 0, 26});
    join("Late2", {8, 0, 26});
    ASSERT_EQ(nav->capacity(), engine::Navigation::kFirstCapacity);
    join("Late3", {-8, 0, 28.5f});
    EXPECT_EQ(nav->capacity(), 2 * engine::Navigation::kFirstCapacity);
    EXPECT_EQ(nav->agentCount(), 65);
    runUntil(1, [] { return false; });
    std::vector<Vec3> stood;
    for (NavMeshAgent* p : posts) stood.push_back(p->transform().position());

    big.radius = 1.5f;
    const Vec3 goal{0, 0, 24};
    ASSERT_TRUE(knight->setDestination(goal));
    float closest = 1e9f;
    runUntil(20, [&] {
        const Vec3 d = big.transform().position() - pos();
        closest = std::min(closest, std::hypot(d.x, d.z));
        return distanceTo(goal) < 0.3f;
    });
    EXPECT_LT(distanceTo(goal), 0.3f) << "the Knight got through";
    EXPECT_GT(closest, 1.8f) << "walked into Big as if it still had its old radius (1.5 + 0.5)";
    for (size_t i = 0; i < posts.size(); ++i) {
        if (i == 7) continue;  // out of the crowd
        EXPECT_EQ(posts[i]->transform().position(), stood[i]) << "post " << i;
    }
}

// A parked agent that dozes is out of the crowd's passes, yet every walker lists exactly the
// neighbours it would list with everyone taking part. Random crowds, packed so that a walker's
// search meets more agents than the crowd lists (32), of random sizes, where random agents set
// off, stop, are moved in code or change size, run side by side with a crowd in which nobody
// dozes: every agent has the same neighbours, position and velocity after every update.
TEST(NavigationDozingTest, DozingChangesNoNeighbourListPositionOrVelocity) {
    struct Crowd {
        std::unique_ptr<engine::Engine> eng;
        engine::Navigation* nav = nullptr;
        std::vector<NavMeshAgent*> agents;
    };
    long long tookPart[2] = {0, 0};  // agents taking part, summed over the updates
    for (unsigned seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto uniform = [&](float lo, float hi) {
            return std::uniform_real_distribution<float>(lo, hi)(random);
        };
        Crowd crowds[2];
        for (int k = 0; k < 2; ++k) {
            ASSERT_NO_FATAL_FAILURE(OpenScene("Battle", k == 0, crowds[k].eng, crowds[k].nav));
            engine::SceneObject* knight = crowds[k].eng->scene()->find("Knight");
            ASSERT_NE(knight, nullptr) << "the Battle scene has no Knight";
            knight->setActive(false);
        }
        // A block of the ground, as packed as a fight's front or looser.
        const int count = 80 + static_cast<int>(random() % 100);
        const float length = uniform(20, 56);
        for (int i = 0; i < count; ++i) {
            const Vec3 at{uniform(-9, 9), 0, uniform(-length / 2, length / 2)};
            const float radius = uniform(0.3f, 0.8f);
            for (Crowd& c : crowds) {
                engine::SceneObject& o = c.eng->scene()->createObject("A" + std::to_string(i));
                o.transform().setPosition(at);
                NavMeshAgent& a = o.addComponent<NavMeshAgent>();
                a.radius = radius;
                c.agents.push_back(&a);
            }
        }
        std::map<const NavMeshAgent*, int> index[2];
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < count; ++i) index[k][crowds[k].agents[i]] = i;
        for (int frame = 0; frame < 150; ++frame) {
            // After two seconds in which everyone comes to rest: now and then one sets off for a
            // place nearby, stops, is moved or resized, as in a fight.
            if (frame >= 60 && random() % 3 == 0) {
                const int i = static_cast<int>(random() % count);
                const unsigned what = random() % 16;
                const Vec3 from = crowds[0].agents[i]->transform().position();
                const Vec3 to{std::clamp(from.x + uniform(-4, 4), -9.0f, 9.0f), 0,
                              from.z + uniform(-4, 4)};
                const float radius = uniform(0.3f, 0.8f);
                for (Crowd& c : crowds) {
                    NavMeshAgent& a = *c.agents[i];
                    if (what < 6)
                        a.setDestination(to);
                    else if (what < 12)
                        a.resetPath();
                    else if (what < 14)
                        a.transform().setPosition(to);
                    else
                        a.radius = radius;
                }
            }
            for (int k = 0; k < 2; ++k) {
                crowds[k].eng->frame(1.0f / 30);
                tookPart[k] += crowds[k].nav->takingPart();
            }
            for (int i = 0; i < count; ++i) {
                const NavMeshAgent& dozing = *crowds[0].agents[i];
                const NavMeshAgent& awake = *crowds[1].agents[i];
                const NavMeshAgent* listed[2][engine::Navigation::kMaxNeighbours];
                const int n = crowds[0].nav->neighbours(dozing, listed[0]);
                std::vector<int> got, want;
                for (int j = 0; j < n; ++j) got.push_back(index[0][listed[0][j]]);
                const int m = crowds[1].nav->neighbours(awake, listed[1]);
                for (int j = 0; j < m; ++j) want.push_back(index[1][listed[1][j]]);
                if (got != want || dozing.transform().position() != awake.transform().position() ||
                    dozing.velocity() != awake.velocity()) {
                    ADD_FAILURE() << "agent " << i << " differs after update " << frame
                                  << " (neighbours " << got.size() << " against " << want.size()
                                  << ")";
                    return;
                }
            }
        }
    }
    // Dozing did take agents out of the passes.
    EXPECT_LT(tookPart[0] * 2, tookPart[1]) << tookPart[0] << " against " << tookPart[1];
}

TEST_F(NavigationTest, WithoutAMeshAgentsWarnOnceAndStayPut) {
    ASSERT_NO_FATAL_FAILURE(open("Empty"));
    EXPECT_FALSE(nav->hasMesh());
    auto* idle = eng->scene()->find("Idle")->getComponent<NavMeshAgent>();
    eng->scene()->createObject("Second").addComponent<NavMeshAgent>();
    EXPECT_FALSE(idle->setDestination({5, 0, 5}));
    for (int i = 0; i < 10; ++i) eng->frame(0.1f);
    EXPECT_EQ(idle->transform().position(), Vec3(0, 0, 0));
    int warnings = 0;
    for (auto& e : eng->log().entries())
        if (e.level == engine::LogLevel::Warning && e.text.find("navigation") != std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 1);
}

}  // namespace

namespace {

// Two agents walking at each other down one line: with any avoidance each starts turning aside
// while the other is still a few units away; without it each keeps its line until they touch.
TEST_F(NavigationTest, AvoidanceQualityDecidesWhetherWalkersTurnAsideBeforeTheyMeet) {
    using Avoidance = NavMeshAgent::Avoidance;
    for (Avoidance quality : {Avoidance::None, Avoidance::Low, Avoidance::Medium, Avoidance::Good,
                              Avoidance::High}) {
        SCOPED_TRACE(static_cast<int>(quality));
        open("Battle");
        engine::SceneObject& otherObject = eng->scene()->createObject("Other");
        otherObject.transform().setPosition({0.1f, 0, 8});
        NavMeshAgent& other = otherObject.addComponent<NavMeshAgent>();
        knight->transform().setPosition({0, 0, -8});
        knight->obstacleAvoidanceType = other.obstacleAvoidanceType = quality;
        runUntil(0.5f, [] { return false; });
        ASSERT_TRUE(knight->setDestination({0, 0, 8}));
        ASSERT_TRUE(other.setDestination({0.1f, 0, -8}));
        // How far apart across the line they are once they are 3 units apart along it.
        float across = -1;
        runUntil(10, [&] {
            const Vec3 d = other.transform().position() - pos();
            if (std::abs(d.z) > 3) return false;
            across = std::abs(d.x);
            return true;
        });
        ASSERT_GE(across, 0) << "they never came within 3 units";
        if (quality == Avoidance::None)
            EXPECT_LT(across, 0.2f) << "turned aside without avoidance";
        else
            EXPECT_GT(across, 0.3f) << "kept their line with avoidance";
    }
}

TEST_F(NavigationTest, AnAvoidanceQualityBeyondHighSaysSoAndSteersAsHigh) {
    knight->setEnabled(false);
    knight->obstacleAvoidanceType = static_cast<NavMeshAgent::Avoidance>(9);
    knight->setEnabled(true);
    bool said = false;
    for (const engine::LogEntry& e : eng->log().entries())
        said = said || e.text.find("'Knight': NavMeshAgent obstacleAvoidanceType 9 is not one of") !=
                           std::string::npos;
    EXPECT_TRUE(said);
    EXPECT_TRUE(knight->onNavMesh());
    EXPECT_TRUE(knight->setDestination({0, 0, 8}));
}

}  // namespace
