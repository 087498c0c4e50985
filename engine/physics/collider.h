#pragma once
// Colliders: shapes on scene objects that the physics world tests for trigger overlaps and
// queries (raycasts, sphere overlaps). There is no simulation: a collider simply follows its
// object's world pose, scale included.
//
// A collider is in the world while it is active and enabled (its object active in the
// hierarchy and the component enabled); disabling it, deactivating its object or destroying the
// object takes it out at once. Its fields may be changed in code at any time through their
// setters, which tell the world; the world picks the change up at the next step. Queries
// (raycasts, sphere overlaps) see moves of any object and its layer at once, and a change of the
// collider's own fields (size, centre, trigger flag) from the next step on, or at once after
// Physics::syncTransforms(). Content sets the fields by name through the field lists, which
// write them only while the collider is out of the world (before it first joins, and while a
// pooled instance is handed out again): the world reads every field as a collider joins.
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
    ~Collider() override;

    // Offset of the shape's centre from the object's origin, in the object's local space.
    Vec3 center() const { return center_; }
    void setCenter(const Vec3& center);
    // A trigger reports overlaps (OnTriggerEnter / OnTriggerExit) instead of being solid.
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);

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
    // What scaledSize() gives for a shape of `kind` with the local size `raw` (sphere radius in
    // x; box full extents; capsule radius in x and height in y) under the scale `absScale`
    // (the object's lossy scale, each axis made positive).
    static Vec3 ScaledShape(Kind kind, const Vec3& raw, const Vec3& absScale);

protected:
    Collider();
    void OnEnable() override;
    void OnDisable() override;

    // The fields every collider has (collider.cpp).
    template <class T>
    static void BaseFields(FieldList<T>& f);
    // Tells the world, if the collider is in one, that one of its fields changed.
    void fieldChanged();
    // A setter's body: stores `value` and tells the world, only when it differs.
    template <class V>
    void assign(V& field, const V& value) {
        if (field == value) return;
        field = value;
        fieldChanged();
    }

private:
    friend class Physics;
    Vec3 center_{0, 0, 0};
    bool isTrigger_ = false;
    Physics* world_ = nullptr;
    std::uint32_t slot_ = 0;  // in the world's per-collider arrays, while in the world
    std::uint64_t serial_;
};

class SphereCollider : public Collider {
public:
    // Local units; scaled by the largest axis of the object's scale.
    float radius() const { return radius_; }
    void setRadius(float radius);

    Kind kind() const override { return Kind::Sphere; }
    Vec3 scaledSize() const override;
    static void Fields(FieldList<SphereCollider>& f);

private:
    float radius_ = 0.5f;
};

class BoxCollider : public Collider {
public:
    // Full extents in local units, scaled per axis.
    Vec3 size() const { return size_; }
    void setSize(const Vec3& size);

    Kind kind() const override { return Kind::Box; }
    Vec3 scaledSize() const override;
    static void Fields(FieldList<BoxCollider>& f);

private:
    Vec3 size_{1, 1, 1};
};

// A capsule along the object's local y axis. `height` includes both caps; a height below twice
// the radius makes it a sphere.
class CapsuleCollider : public Collider {
public:
    // Scaled by the larger of the x and z scale.
    float radius() const { return radius_; }
    void setRadius(float radius);
    // Scaled by the y scale.
    float height() const { return height_; }
    void setHeight(float height);

    Kind kind() const override { return Kind::Capsule; }
    Vec3 scaledSize() const override;
    static void Fields(FieldList<CapsuleCollider>& f);

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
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
