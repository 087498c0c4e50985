#pragma once
// Colliders: shapes on scene objects that the physics world tests for trigger overlaps and
// queries (raycasts, sphere overlaps). There is no simulation: a collider simply follows its
// object's world pose, scale included.
//
// A collider is in the world while it is active and enabled (its object active in the
// hierarchy and the component enabled); disabling it, deactivating its object or destroying the
// object takes it out at once. Fields may be changed in code at any time; the world picks the
// change up at the next step. Queries (raycasts, sphere overlaps) see moves of any object and
// its layer at once, and a change of the collider's own fields (size, centre, trigger flag) from
// the next step on, or at once after Physics::syncTransforms(): checking every collider's fields
// at every query would cost a pass over all of them each time.
#include <cstdint>
#include <string>

#include "engine/content/fields_fwd.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace engine {

class Physics;

class Collider : public Component {
public:
    // Offset of the shape's centre from the object's origin, in the object's local space.
    Vec3 center{0, 0, 0};
    // A trigger reports overlaps (OnTriggerEnter / OnTriggerExit) instead of being solid.
    bool isTrigger = false;

    ~Collider() override;

    // Its object's layer. The physics world reads it again when the object tells it of a
    // change (SceneObject::setLayer), not at every step.
    int layer() const { return object().layer(); }
    const std::string& tag() const;
    // True while the collider is in the physics world.
    bool inWorld() const { return world_ != nullptr; }
    // Creation order, unique per process; reports and queries are sorted by it.
    std::uint64_t serial() const { return serial_; }

    enum class Kind { Sphere, Box, Capsule };
    virtual Kind kind() const = 0;
    // The shape's size in world units once the object's scale is applied: sphere radius in x;
    // box full extents; capsule radius in x and full height (caps included) in y.
    virtual Vec3 scaledSize() const = 0;

protected:
    Collider();
    void OnEnable() override;
    void OnDisable() override;

    // The fields every collider has (collider.cpp).
    template <class T>
    static void BaseFields(FieldList<T>& f);

private:
    friend class Physics;
    Physics* world_ = nullptr;
    std::uint64_t serial_;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;  // local units; scaled by the largest axis of the object's scale

    Kind kind() const override { return Kind::Sphere; }
    Vec3 scaledSize() const override;
    static void Fields(FieldList<SphereCollider>& f);
};

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};  // full extents in local units, scaled per axis

    Kind kind() const override { return Kind::Box; }
    Vec3 scaledSize() const override;
    static void Fields(FieldList<BoxCollider>& f);
};

// A capsule along the object's local y axis. `height` includes both caps; a height below twice
// the radius makes it a sphere.
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;  // scaled by the larger of the x and z scale
    float height = 2.0f;  // scaled by the y scale

    Kind kind() const override { return Kind::Capsule; }
    Vec3 scaledSize() const override;
    static void Fields(FieldList<CapsuleCollider>& f);
};

// Marks an object as one body for the physics world: colliders on it and on its descendants
// never report overlaps with each other (a unit's body and its range trigger). The game moves
// bodies itself; nothing is simulated, so `isKinematic` is kept for content only.
class Rigidbody : public Component {
public:
    bool isKinematic = true;
    static void Fields(FieldList<Rigidbody>& f);
};

}  // namespace engine
