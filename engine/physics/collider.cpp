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
std::atomic<std::uint64_t> g_nextSerial{1};
Vec3 AbsScale(const Component& c) {
    return glm::abs(c.transform().lossyScale());
}
}  // namespace

Collider::Collider() : serial_(g_nextSerial++) {}

Collider::~Collider() {
    // Normally OnDisable has taken it out already; this covers a component freed without it.
    if (world_) world_->remove(*this, /*report=*/false);
}

void Collider::fieldChanged() {
    if (world_) world_->changed(*this);
}

void Collider::setCenter(const Vec3& center) {
    if (center == center_) return;
    center_ = center;
    fieldChanged();
}

void Collider::setTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    fieldChanged();
}

void SphereCollider::setRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    fieldChanged();
}

void BoxCollider::setSize(const Vec3& size) {
    if (size == size_) return;
    size_ = size;
    fieldChanged();
}

void CapsuleCollider::setRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    fieldChanged();
}

void CapsuleCollider::setHeight(float height) {
    if (height == height_) return;
    height_ = height;
    fieldChanged();
}

const std::string& Collider::tag() const {
    return object().tag();
}

void Collider::OnEnable() {
    Physics* p = engine().service<Physics>();
    if (!p) {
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
    if (world_) world_->remove(*this);
}

Vec3 SphereCollider::scaledSize() const {
    const Vec3 s = AbsScale(*this);
    return Vec3(radius_ * std::max({s.x, s.y, s.z}), 0, 0);
}

Vec3 BoxCollider::scaledSize() const {
    return glm::abs(size_) * AbsScale(*this);
}

Vec3 CapsuleCollider::scaledSize() const {
    const Vec3 s = AbsScale(*this);
    return Vec3(radius_ * std::max(s.x, s.z), height_ * s.y, 0);
}

}  // namespace engine
