#pragma once
// Position, rotation and scale of a scene object, and its place in the hierarchy.
// Local values are relative to the parent. World values are kept per transform and computed
// again only after a change: a change marks the transform and every descendant whose world
// values are up to date, and the next read recomputes them from the parent down.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class SceneObject;
class Transform;

// Told when a watched transform's world pose goes out of date (see Transform::setWatcher).
class TransformWatcher {
public:
    virtual void worldPoseChanged(Transform& t) = 0;

protected:
    ~TransformWatcher() = default;
};

class Transform {
public:
    explicit Transform(SceneObject& owner);
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return owner_; }

    // Hierarchy. Children keep their order; a new child goes last.
    Transform* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    // Precondition: 0 <= i < childCount(); throws std::out_of_range otherwise.
    Transform& child(int i) const;
    const std::vector<Transform*>& children() const { return children_; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    // Re-parents under `parent` (nullptr: scene root). With keepWorldPose the world position,
    // rotation and scale stay as they were; otherwise the local values stay.
    // Parenting under oneself or a descendant is refused (returns false).
    bool setParent(Transform* parent, bool keepWorldPose = true);
    void detach(bool keepWorldPose = true) { setParent(nullptr, keepWorldPose); }
    bool isChildOf(const Transform& ancestor) const;
    // Direct child with this name, or nullptr.
    Transform* find(const std::string& name) const;

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(QuatFromEuler(degrees)); }
    Vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }

    Vec3 position() const;
    Quat rotation() const;
    // Product of the scales up the hierarchy (rotated scale is not modelled: lossy, as usual).
    Vec3 lossyScale() const;
    void setPosition(const Vec3& world);
    void setRotation(const Quat& world);
    void setEulerAngles(const Vec3& degrees) { setRotation(QuatFromEuler(degrees)); }
    Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }

    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 up() const { return rotation() * kUp; }
    Vec3 right() const { return rotation() * kRight; }
    // Turns so that forward points at `worldPoint` (up stays as close to world up as it can).
    void lookAt(const Vec3& worldPoint, const Vec3& worldUp = kUp);

    // Changes on every change of this transform or of an ancestor's (a stamp, not a count);
    // services that cache world poses (physics) compare it. A change above a transform whose
    // world values are out of date already does not change it again: whoever keeps a version
    // must read a world value (position(), ...) when it takes it, to hear of every later change.
    unsigned long long version() const { return version_; }
    // The latest version handed out to any transform: unchanged means no transform anywhere
    // has changed since it was read.
    static unsigned long long LatestVersion();
    // The version is also kept in one dense table of every transform there is, at a place that
    // is this transform's for its life: VersionAt(t.versionSlot()) == t.version() always. A pass
    // over many transforms that only asks "did it change since I looked?" reads the table,
    // 8 bytes a transform, close together, instead of each transform's own memory.
    // A freed place reads 0 (no transform's version) until a later transform takes it with a
    // newer version than any handed out before: a holder of a stale place sees a change, never
    // none. Precondition: `slot` came from versionSlot() (the table never shrinks).
    std::uint32_t versionSlot() const { return versionSlot_; }
    static unsigned long long VersionAt(std::uint32_t slot) { return versions_[slot]; }
    // Every version change also writes the transform's place to a ring of the latest
    // kChangeRing changes: a reader that keeps how many it has read (ChangeCount() when it last
    // looked) reads the places changed since with ChangedAt(i), i from there up to
    // ChangeCount(), instead of comparing every transform it follows. A place may be listed
    // more than once. Once more than kChangeRing changes came since, the ring no longer holds
    // them all: the reader must compare everything it follows, as without the ring.
    static constexpr std::uint32_t kChangeRing = 4096;
    static unsigned long long ChangeCount() { return changeCount_; }
    static std::uint32_t ChangedAt(unsigned long long i) {
        return changeRing_[i & (kChangeRing - 1)];
    }

    // Calls watcher->worldPoseChanged(*this) when this transform's world pose goes out of date:
    // a change to it or above it after its world values were last brought up to date. Changes
    // while they are out of date already are not told again, so a watcher reads a world value
    // (position(), ...) to hear of the next one. One watcher per transform; nullptr stops it.
    // The watcher must stop watching before it goes away.
    void setWatcher(TransformWatcher* watcher) { watcher_ = watcher; }
    TransformWatcher* watcher() const { return watcher_; }

private:
    friend class SceneObject;
    friend class Scene;
    // A change of this transform's pose or of its place in the hierarchy.
    void bump();
    // Marks the world values of this transform and its descendants out of date.
    void invalidate(unsigned long long stamp);
    // Brings the world values up to date, parents first.
    void refresh() const {
        if (dirty_) recompute();
    }
    void recompute() const;
    // The world matrix, computed on the first ask after a recompute.
    const Mat4& matrix() const;
    // Laid out by cache line (a transform starts on one: see SceneObject). First what most
    // reads touch: the version, the parent and the world values as of the last read (valid
    // while dirty_ is false). A transform that is not dirty has no dirty ancestor, so a change
    // stops marking at the first dirty descendant.
    unsigned long long version_;
    Transform* parent_ = nullptr;
    mutable bool dirty_ = true;
    mutable bool inverseValid_ = false;  // worldInverse_ is valid
    mutable bool matrixValid_ = false;   // world_ is valid (while dirty_ is false)
    std::uint32_t versionSlot_;  // on the same line as version_: every change writes both
    mutable Vec3 worldPosition_{0, 0, 0};
    mutable Quat worldRotation_{1, 0, 0, 0};
    TransformWatcher* watcher_ = nullptr;  // a change tells it: read with dirty_
    // Then what a change and a recompute read: the local pose and the children to mark.
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    std::vector<Transform*> children_;
    mutable Mat4 world_{1.0f};  // a line of its own; see matrixValid_
    mutable Vec3 worldScale_{1, 1, 1};
    SceneObject& owner_;
    mutable Mat4 worldInverse_{1.0f};
    // The table's storage; moves when the table grows.
    static unsigned long long* versions_;
    static unsigned long long changeCount_;
    static std::uint32_t changeRing_[kChangeRing];
    void noteChange(unsigned long long stamp) {
        versions_[versionSlot_] = stamp;
        changeRing_[changeCount_++ & (kChangeRing - 1)] = versionSlot_;
    }
};

}  // namespace engine
