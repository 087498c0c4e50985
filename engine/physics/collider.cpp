/*
 * Joins colliders to the physics world and keeps it told of their changes. Enabling one registers
 * it with the Physics service, which sets its world pointer; from then on a setter that alters a
 * value makes the world list the collider for its next step. Outside a world, setters only store.
 * Scaled sizes come from one shared function that the world's sync also calls, so both agree.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/content/fields.h"
#include "engine/physics/physics.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_object.h"

namespace engine {

template <class T>
void Collider::BaseFields(FieldList<T>& f) {
    // `&T::center_` has the type of a Collider member; the cast turns it into a member of T, the
    // list's own class.
    f("center", static_cast<Vec3 T::*>(&T::center_))("isTrigger",
                                                     static_cast<bool T::*>(&T::isTrigger_));
}

void SphereCollider::Fields(FieldList<SphereCollider>& f) {
    BaseFields(f);
    f("radius", &SphereCollider::radius_);
}

void BoxCollider::Fields(FieldList<BoxCollider>& f) {
    BaseFields(f);
    f("size", &BoxCollider::size_);
}

void CapsuleCollider::Fields(FieldList<CapsuleCollider>& f) {
    BaseFields(f);
    f("radius", &CapsuleCollider::radius_)("height", &CapsuleCollider::height_);
}

void Rigidbody::Fields(FieldList<Rigidbody>& f) {
    f("isKinematic", &Rigidbody::isKinematic);
}

namespace {
// Starts at 1 because the step uses serial 0 to mark a cancelled pair.
std::atomic<std::uint64_t> g_nextSerial{1};
Vec3 AbsScale(const Component& c) {
    return glm::abs(c.transform().lossyScale());
}
}  // namespace

Collider::Collider() : serial_(g_nextSerial++) {}

// The derived part is already gone here, so the removal must not call kind() or scaledSize().
Collider::~Collider() {
    // Normally OnDisable has taken it out already; this covers a component freed without it.
    if (world_) world_->remove(*this, /*report=*/false);
}

void Collider::fieldChanged() {
    if (world_) world_->changed(*this);
}

void Collider::setCenter(const Vec3& center) {
    assign(center_, center);
}

void Collider::setTrigger(bool trigger) {
    assign(isTrigger_, trigger);
}

void SphereCollider::setRadius(float radius) {
    assign(radius_, radius);
}

void BoxCollider::setSize(const Vec3& size) {
    assign(size_, size);
}

void CapsuleCollider::setRadius(float radius) {
    assign(radius_, radius);
}

void CapsuleCollider::setHeight(float height) {
    assign(height_, height);
}

const std::string& Collider::tag() const {
    return object().tag();
}

void Collider::OnEnable() {
    Physics* p = engine().service<Physics>();
    if (!p) {
        // One flag shared by all collider kinds, for the whole process.
        static bool warned = false;
        if (!warned)
            engine().log().warning(
                "object '" + object().name() + "': " + typeName() +
                " has no physics world to join: call engine::InstallPhysics(engine) "
                "before loading scenes (further colliders are not reported)");
        warned = true;
        return;
    }
    p->add(*this);
}

void Collider::OnDisable() {
    // Null if it never joined, or if a scene unload has already emptied the world.
    if (world_) world_->remove(*this);
}

// Under scale (2, 3, 1), a sphere of radius 0.5 gets radius 1.5, and a capsule of radius 0.5 and
// height 2 gets radius 1 and height 6.
Vec3 Collider::ScaledShape(Kind kind, const Vec3& raw, const Vec3& s) {
    switch (kind) {
        case Kind::Sphere: return Vec3(raw.x * std::max({s.x, s.y, s.z}), 0, 0);
        case Kind::Capsule: return Vec3(raw.x * std::max(s.x, s.z), raw.y * s.y, 0);
        case Kind::Box: break;
    }
    // Only boxes get here; a negative size counts as positive.
    return glm::abs(raw) * s;
}

Vec3 SphereCollider::scaledSize() const {
    return ScaledShape(Kind::Sphere, Vec3(radius_, 0, 0), AbsScale(*this));
}

Vec3 BoxCollider::scaledSize() const {
    return ScaledShape(Kind::Box, size_, AbsScale(*this));
}

Vec3 CapsuleCollider::scaledSize() const {
    return ScaledShape(Kind::Capsule, Vec3(radius_, height_, 0), AbsScale(*this));
}

}  // namespace engine
