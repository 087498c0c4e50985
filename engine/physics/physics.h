#pragma once
// The physics world: colliders of the active scene, trigger overlap reports at every fixed
// step, and queries (raycasts, sphere overlaps).
//
// Install it once per engine, before the first scene loads: InstallPhysics(engine). Colliders
// enabled while no Physics service exists stay out of any world (one warning in the log).
//
// Trigger reports. At each fixed step, after the scripts' FixedUpdate, every pair of a trigger
// and a solid collider whose shapes overlap is compared with the previous step: a new overlap
// calls OnTriggerEnter(other) on the active and enabled scripts of both objects, an ended one
// OnTriggerExit(other). Two triggers never pair (no trigger reacts to another), nor do two
// solids. Leaves come before enters; within each, pairs are in the order of their colliders'
// creation. Colliders of one object, or of one Rigidbody's object tree, never pair with each
// other, nor do colliders whose layers do not meet in the project's collision matrix
// (Project::layersMeet). An object moved to a layer that no longer meets a partner leaves it at
// the next step, and enters at the next step once they meet again. Raycasts and overlap queries
// ignore the matrix: they take their own layer masks.
// Overlaps are exact at the surface: spheres and capsules against each other and spheres
// against boxes in closed form, the other box pairs by GJK.
// When a collider leaves the world (disabled, object deactivated or destroyed) its overlaps end
// right then: OnTriggerExit reaches the other side's scripts, and the leaving side's scripts as
// long as they are still active and enabled (a destroyed object's scripts are; a deactivated
// object's are not). A pair whose enter of the current step has not been reported yet reports
// nothing. Scene tear-down reports nothing.
//
// Cost: a step visits only the colliders that changed since the last one: those on the
// transforms the transforms' ring of changes lists (Transform::ChangeCount), those whose own
// fields changed (their setters tell the world) or whose object's layer changed (the object
// tells it), and those that joined; only when more transforms changed than the ring holds does
// it look at every collider's transform version. A step where nothing moved or changed does
// nothing; otherwise it is linear in the changed colliders and the triggers (a dense list), in
// the bodies only when the grid must be sorted again (a grid over x and z, sorted again only
// when a body joins, leaves or covers other cells), plus the trigger-body pairs near each other
// of the triggers that moved or have a changed body in their cells (the others keep their
// partners), and the report bookkeeping is linear in the overlaps with a sort of only the pairs
// that changed.
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/runtime/service.h"
#include "engine/scene/camera.h"

namespace engine {

class Collider;
class Engine;
class SceneObject;

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;  // from the ray's origin, world units
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
};

class Physics : public Service {
public:
    // Every layer: the default mask of the queries. Masks come from Project::layerMask.
    static constexpr unsigned kAllLayers = ~0u;

    explicit Physics(Engine& engine);
    ~Physics() override;

    // Hits along the ray, nearest first, on colliders whose object's layer is in the mask.
    // A ray starting inside a shape does not hit that shape. Triggers are hit unless
    // `hitTriggers` is false (the same default as the editor the content comes from).
    std::vector<RaycastHit> raycastAll(const Ray& ray, unsigned layerMask = kAllLayers,
                                       float maxDistance = std::numeric_limits<float>::infinity(),
                                       bool hitTriggers = true);
    std::optional<RaycastHit> raycast(const Ray& ray, unsigned layerMask = kAllLayers,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      bool hitTriggers = true);
    // Through a screen point (pixels, origin bottom-left) from the scene's main camera; nothing
    // when there is no main camera.
    std::optional<RaycastHit> raycastFromScreen(const Vec2& screenPx,
                                                unsigned layerMask = kAllLayers,
                                                bool hitTriggers = true);

    // Every collider (triggers included) whose shape overlaps the sphere, in creation order.
    // An object with two overlapping colliders appears twice. Moves since the last step and the
    // object's layer as it is now count; a query costs the colliders near the sphere, not all.
    std::vector<Collider*> overlapSphere(const Vec3& center, float radius,
                                         unsigned layerMask = kAllLayers);
    // The same into `out` (cleared first): a caller that keeps its list from query to query
    // makes no allocation once the list has grown to its size.
    void overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out,
                       unsigned layerMask = kAllLayers);

    // Brings the world up to date with moved objects and changed collider fields. Steps do
    // it themselves, and queries for moves and joined colliders (see Collider); only colliders
    // whose transform or fields changed cost more than a check.
    void syncTransforms();

    int colliderCount() const;
    // Overlapping trigger-body pairs, as of the last step.
    int overlapCount() const;
    // Cells the sphere queries' grid holds (0 before the first query): at most one per collider
    // in the world, wherever the colliders have been.
    int queryGridCells() const;

    // Service stages.
    void fixedStep(float fixedDt) override;
    void sceneLoaded(Scene&) override;
    void sceneUnloading(Scene&) override;

    // Called by colliders as they join and leave.
    void add(Collider& c);
    // With `report` false the overlaps end silently (a collider freed without leaving first).
    void remove(Collider& c, bool report = true);
    // Called by a collider in this world when one of its own fields changed: it is looked at
    // again at the next step.
    void changed(Collider& c);

private:
    // Told by SceneObject::setLayer: the object's colliders read their layer at the next sync.
    static void layerChanged(SceneObject& object);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Adds the Physics service to the engine (once; a second call returns the first).
Physics& InstallPhysics(Engine& engine);

}  // namespace engine
