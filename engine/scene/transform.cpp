/*
 * Keeps local poses, computes world poses on demand and stamps each change so that others can
 * notice it. A setter writes the local value and calls bump(), which marks the transform and its
 * up-to-date descendants dirty, writes their versions to the shared table and ring, and tells
 * watchers. A world read then goes through refresh() and recompute(), which first bring the parent
 * up to date. The marking rests on one invariant: a transform that is not dirty has no dirty
 * ancestor.
 */
#include "engine/scene/transform.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/core/stamp_table.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {
// Stamps for Transform::version; 64 bits, so that a stamp is never handed out twice.
unsigned long long g_versionCounter = 0;
}  // namespace

unsigned long long* Transform::versions_ = nullptr;
unsigned long long Transform::changeCount_ = 0;
std::uint32_t Transform::changeRing_[Transform::kChangeRing];

unsigned long long Transform::LatestVersion() {
    return g_versionCounter;
}

Transform::Transform(SceneObject& owner)
    : version_(++g_versionCounter),
      versionSlot_(StampTable::Of<Transform>().take(version_)),
      owner_(owner) {
    // Taking a place may have grown the table and moved its storage, so the shared pointer is read
    // again after each construction.
    versions_ = StampTable::Of<Transform>().data();
}

Transform::~Transform() {
    StampTable::Of<Transform>().give(versionSlot_);
}

Transform& Transform::child(int i) const {
    if (i < 0 || i >= childCount())
        throw std::out_of_range("object '" + owner_.name() + "': child " + std::to_string(i) +
                                " of " + std::to_string(childCount()) + " requested");
    return *children_[i];
}

int Transform::siblingIndex() const {
    if (!parent_) {
        // roots() closes the holes left by roots that went, so a root's kept place is its index.
        const auto& roots = owner_.scene().roots();
        const std::uint32_t at = owner_.rootOrder();
        return at < roots.size() && roots[at] == this ? static_cast<int>(at) : -1;
    }
    const auto& list = parent_->children_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) {
        owner_.scene().removeRoot(*this);
        owner_.scene().addRoot(*this, index);
        return;
    }
    auto& list = parent_->children_;
    // Erased before clamping, so index is the final place: in [A, B, C], moving A to 2 leaves [B,
    // C], and inserting at 2 gives [B, C, A].
    list.erase(std::find(list.begin(), list.end(), this));
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
    owner_.touchShape();
    bump();
}

bool Transform::isChildOf(const Transform& ancestor) const {
    // Starts at this transform itself, so a transform counts as its own child; setParent relies on
    // that to refuse parenting under oneself.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

Transform* Transform::find(const std::string& name) const {
    for (Transform* c : children_)
        if (c->owner_.name() == name) return c;
    return nullptr;
}

bool Transform::setParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_) return true;
    if (parent && parent->isChildOf(*this)) return false;
    if (parent && &parent->owner_.scene() != &owner_.scene()) return false;
    // Read while the old parent is still linked. The reads also clear dirty_, so the first bump()
    // below marks the descendants and tells the watcher instead of returning early.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    if (parent_) {
        auto& list = parent_->children_;
        list.erase(std::find(list.begin(), list.end(), this));
        parent_->owner_.touchShape();
    } else {
        owner_.scene().removeRoot(*this);
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        owner_.touchShape();
    } else {
        owner_.scene().addRoot(*this);
    }
    if (keepWorldPose) {
        setPosition(wp);
        setRotation(wr);
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
        // Undoes the new parent's scale per axis: world 6 under a parent of 2 gives local 3. Where
        // the parent's scale is zero, the world value is taken as it is to avoid dividing by zero.
        localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    // Needed even when no local value changed, since the new parent alone can move the world pose;
    // it also covers localScale_, written above without its setter.
    bump();
    owner_.propagateActive();
    return true;
}

// Setting the value a transform already has changes nothing: its version stays, and neither it
// nor its descendants compute their world values again (systems set headings and places every
// frame whether or not they changed).
void Transform::setLocalPosition(const Vec3& p) {
    if (p == localPosition_) return;
    localPosition_ = p;
    bump();
}
void Transform::setLocalRotation(const Quat& q) {
    const Quat n = glm::normalize(q);
    // Compared after normalising, as the stored value is: a quaternion with w = 2 and zeros
    // elsewhere equals the identity.
    if (n == localRotation_) return;
    localRotation_ = n;
    bump();
}
void Transform::setLocalScale(const Vec3& s) {
    if (s == localScale_) return;
    localScale_ = s;
    bump();
}

void Transform::recompute() const {
    // The same products a walk up the parents would give, one level at a time. The world
    // matrix waits until something asks for it (matrix()): most reads want a position or a
    // rotation, and a leaf's matrix is then never needed.
    if (parent_) {
        const Mat4& above = parent_->matrix();  // brings the parent up to date first
        worldPosition_ = Vec3(above * Vec4(localPosition_, 1.0f));
        // The matrix() call has refreshed the parent, so its world fields can be read directly
        // here.
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
        worldScale_ = parent_->worldScale_ * localScale_;
    } else {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    matrixValid_ = false;
    inverseValid_ = false;
    dirty_ = false;
}

const Mat4& Transform::matrix() const {
    // Must come first: a recompute clears matrixValid_, so testing the flag earlier could return
    // an old matrix.
    refresh();
    if (!matrixValid_) {
        const Mat4 local = glm::translate(Mat4(1), localPosition_) *
                           glm::mat4_cast(localRotation_) * glm::scale(Mat4(1), localScale_);
        world_ = parent_ ? parent_->matrix() * local : local;
        matrixValid_ = true;
    }
    return world_;
}

Mat4 Transform::localToWorld() const {
    return matrix();
}

Mat4 Transform::worldToLocal() const {
    const Mat4& m = matrix();
    if (!inverseValid_) {
        worldInverse_ = glm::inverse(m);
        inverseValid_ = true;
    }
    return worldInverse_;
}

Vec3 Transform::position() const {
    refresh();
    return worldPosition_;
}

Quat Transform::rotation() const {
    refresh();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    refresh();
    return worldScale_;
}

void Transform::setPosition(const Vec3& world) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(world) : world);
}

void Transform::setRotation(const Quat& world) {
    // setLocalRotation normalises.
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    return Vec3(matrix() * Vec4(local, 1.0f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    return Vec3(worldToLocal() * Vec4(world, 1.0f));
}

void Transform::lookAt(const Vec3& worldPoint, const Vec3& worldUp) {
    const Vec3 dir = worldPoint - position();
    // A squared length: points closer than about 1e-6 give no usable direction, and the rotation
    // stays.
    if (glm::dot(dir, dir) < 1e-12f) return;
    setRotation(LookRotation(dir, worldUp));
}

void Transform::bump() {
    const unsigned long long stamp = ++g_versionCounter;
    version_ = stamp;
    if (dirty_) {  // its descendants are marked already
        noteChange(stamp);
        return;
    }
    invalidate(stamp);
}

void Transform::invalidate(unsigned long long stamp) {
    version_ = stamp;
    noteChange(stamp);
    // Set before the watcher is told, so a world value it reads in the callback is recomputed, not
    // stale.
    dirty_ = true;
    if (watcher_) watcher_->worldPoseChanged(*this);
    // A dirty child is skipped with its whole subtree, which the invariant says is dirty already.
    for (Transform* c : children_)
        if (!c->dirty_) c->invalidate(stamp);
}

}  // namespace engine
