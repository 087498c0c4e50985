#pragma once
// Navigation: a walkable mesh built when a scene loads, and agents that walk it with crowd
// avoidance (Recast builds the mesh, DetourCrowd moves the agents).
//
// Install once per engine, before the first scene loads: InstallNavigation(engine).
//
// Walkable area. Every active NavMeshSurface of the scene contributes the top face of a box:
// its object's BoxCollider when it has one (centre and size, with the object's pose and scale),
// otherwise a unit box scaled by the object's scale (a ground plane scaled 20 x 1 x 60 is a
// 20 x 60 area whose top is half the y scale above the object's origin). The mesh keeps
// agentRadius away from the area's edges. Surfaces added later count from the next build()
// (scene load, or a call).
//
// Agents move in the frame's animate stage with scaled delta time, and turn their object
// toward where they walk. Moving an agent's object in code puts the agent there (a warp).
// Without a mesh, agents log one warning and stay where they are.
//
// An agent at rest with nowhere to go is an obstacle that does not move itself; while no
// moving agent's neighbour search would keep it among its neighbours, the crowd's passes leave
// it out altogether and a frame reads nothing of it (its fields once a walker comes near, it is
// given a destination or its object is moved). A crowd moves exactly as it would with every
// such agent taking part.
#include <cstdint>
#include <memory>

#include "engine/content/fields_fwd.h"
#include "engine/core/math.h"
#include "engine/runtime/service.h"
#include "engine/scene/component.h"

namespace engine {

class Engine;
class Navigation;

class NavMeshSurface : public Component {
public:
    float agentRadius = 0.5f;  // world units kept clear of the edges
    float agentHeight = 2.0f;
    float cellSize = 0.2f;  // horizontal resolution of the build, world units; smaller is slower
    static void Fields(FieldList<NavMeshSurface>& f);
};

class NavMeshAgent : public Component {
public:
    float speed = 3.5f;         // units per second, top speed
    float acceleration = 8.0f;  // units per second squared
    float radius = 0.5f;        // for avoidance between agents
    float height = 2.0f;
    float stoppingDistance = 0;  // halts this close to the destination
    float angularSpeed = 120;    // degrees per second the object turns toward its direction
    // A stopped agent keeps its path but does not move (it brakes with its acceleration).
    bool isStopped = false;
    // How carefully a walking agent steers around the others: how many velocities it weighs
    // at each update before it picks one (11, 22, 45 or 60 from Low to High). With None it
    // walks its path as if alone and is only kept apart from the others where they touch.
    // Content gives the number (0 None to 4 High).
    enum class Avoidance : std::uint8_t { None, Low, Medium, Good, High };
    Avoidance obstacleAvoidanceType = Avoidance::High;

    static void Fields(FieldList<NavMeshAgent>& f);

    // Walks to the point of the mesh nearest `p`. Returns false (and keeps no path) when the
    // agent is not on a mesh or nothing walkable is near `p`.
    bool setDestination(const Vec3& p);
    // The point last given to setDestination; after resetPath (and before any destination) the
    // agent's own position, so that steering towards a point that has not moved since a stop
    // sees a difference and walks again.
    Vec3 destination() const;
    // Clears the path and forgets the destination: the agent halts.
    void resetPath();
    bool hasPath() const { return hasPath_; }
    // Straight-line distance left to the destination (0 without a path).
    float remainingDistance() const;
    Vec3 velocity() const { return velocity_; }
    // True while the agent is in the crowd (enabled, active, and a mesh exists).
    bool onNavMesh() const { return slot_ >= 0; }

    // Every agent also has a stamp in one dense table, at a place that is this agent's for its
    // life, and setDestination gives it a new one. A pass over many agents that needs to know
    // whether one was given a destination since it looked reads the table, 8 bytes an agent,
    // instead of the agent's own memory: with the stamp unchanged since a resetPath, hasPath()
    // is still false and another resetPath would change nothing. A freed place reads 0 until a
    // later agent takes it with a newer stamp than any handed out before: a holder of a stale
    // place sees a change, never none. Precondition: `slot` came from destinationSlot().
    std::uint32_t destinationSlot() const { return destinationSlot_; }
    static unsigned long long DestinationStampAt(std::uint32_t slot) {
        return destinationStamps_[slot];
    }

    NavMeshAgent();
    ~NavMeshAgent() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Navigation;
    // Next to the fields above: what the crowd's per-frame pass reads of a standing agent.
    bool hasPath_ = false;
    bool hasDestination_ = false;  // cleared by resetPath
    int slot_ = -1;                // crowd agent index
    Navigation* nav_ = nullptr;
    Vec3 destination_{0};
    Vec3 requested_{0};  // what the crowd was last asked for
    Vec3 velocity_{0};
    std::uint32_t destinationSlot_;
    // The stamp table's storage; moves when the table grows.
    static unsigned long long* destinationStamps_;
};

class Navigation : public Service {
public:
    // The crowd starts with room for this many agents (or for those already waiting when the
    // mesh is built) and doubles its room whenever an agent finds it full, up to kMaxAgents:
    // its per-frame passes walk every place it has, taken or not.
    static constexpr int kFirstCapacity = 64;
    // Agents beyond this many at once stay out of the crowd (with a warning).
    static constexpr int kMaxAgents = 2048;

    explicit Navigation(Engine& engine);
    ~Navigation() override;

    // Builds the mesh from the active scene's surfaces (sceneLoaded calls it) and puts the
    // enabled agents on it. Returns false, with a warning, when there is nothing walkable.
    bool build();
    bool hasMesh() const;
    // Seconds the last build took.
    float lastBuildSeconds() const { return buildSeconds_; }
    // The mesh point nearest `p` within `reach` units (horizontally; twice that vertically).
    bool nearestPoint(const Vec3& p, Vec3& out, float reach = 2.0f) const;
    int agentCount() const;
    // How many agents the crowd has room for now (0 without a mesh).
    int capacity() const;
    // How many agents take part in the crowd's passes now: the awake ones and the parked ones
    // that do not doze.
    int takingPart() const;
    // Parked agents doze while no walker's neighbour search lists them (on by default). Off,
    // every parked agent takes part in every update: the crowd moves exactly the same either
    // way, only dearer. For comparisons and for finding a fault.
    void setDozing(bool on);
    // The agents the crowd listed as `a`'s neighbours in the last update it took part in
    // awake (those it steers around and keeps apart from), nearest first; returns how many.
    static constexpr int kMaxNeighbours = 6;
    int neighbours(const NavMeshAgent& a, const NavMeshAgent* (&out)[kMaxNeighbours]) const;

    void animate(float dt) override;
    void sceneLoaded(Scene& scene) override;
    void sceneUnloading(Scene& scene) override;

    // Called by agents as they join and leave.
    void add(NavMeshAgent& a);
    void remove(NavMeshAgent& a);
    bool request(NavMeshAgent& a, const Vec3& p);
    void reset(NavMeshAgent& a);

private:
    void place(NavMeshAgent& a);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    float buildSeconds_ = 0;
};

// Adds the Navigation service to the engine (once; a second call returns the first).
Navigation& InstallNavigation(Engine& engine);

}  // namespace engine
