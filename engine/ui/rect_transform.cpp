/*
 * Works out a widget's rectangle from its anchors, pivot and size, and turns it into a Transform
 * position or screen bounds. Sizes resolve upward: rect() asks the parent for its own rect(),
 * until a canvas or an object with neither component ends the walk. Between layouts, written_,
 * lastWritten_ and lastParent_ remember what was last placed.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"

namespace engine {

Rect RectTransform::parentRect() const {
    const Transform* p = transform().parent();
    if (!p) return {};
    SceneObject& po = p->object();
    if (auto* c = po.getComponent<Canvas>()) return c->rect();
    if (auto* rt = po.getComponent<RectTransform>()) return rt->rect();
    return {};
}

Rect RectTransform::rect() const {
    if (auto* c = object().getComponent<Canvas>()) return c->rect();
    return rectIn(parentRect());
}

Rect RectTransform::rectIn(const Rect& p) const {
    // Anchors 0 to 1 in a 200-wide parent with sizeDelta -20 give 180; a pivot of 0.5 then puts
    // min at -90.
    const Vec2 size = (anchorMax - anchorMin) * p.size + sizeDelta;
    return {-pivot * size, size};
}

Vec2 RectTransform::anchorReference(const Rect& p) const {
    const Vec2 lo = p.min + p.size * anchorMin;
    const Vec2 hi = p.min + p.size * anchorMax;
    return lo + (hi - lo) * pivot;
}

void RectTransform::applyLayoutIn(const Rect& parentRect) {
    if (object().getComponent<Canvas>()) return;  // the canvas places itself
    applyIn(parentRect);
}

void RectTransform::applyIn(const Rect& parentRect) {
    Transform& t = transform();
    const Vec3 local = t.localPosition();
    const Transform* parent = t.parent();
    // Before the first write the Transform's position is ignored, so anchoredPosition from content
    // is used as it stands.
    const Vec2 ref = anchorReference(parentRect);
    // Code moved the transform (drag, tween, re-parenting): that position wins.
    if (written_ && (Vec2(local) != lastWritten_ || parent != lastParent_))
        anchoredPosition = Vec2(local) - ref;
    const Vec2 want = ref + anchoredPosition;
    if (!written_ || want != Vec2(local)) t.setLocalPosition(Vec3(want, local.z));
    lastWritten_ = want;
    lastParent_ = parent;
    written_ = true;
}

void RectTransform::setAnchoredPosition(Vec2 p) {
    anchoredPosition = p;
    written_ = false;  // the new value wins over the transform's current position
    applyLayout();
}

void RectTransform::setSize(Vec2 size) {
    const Vec2 span = (anchorMax - anchorMin) * parentRect().size;
    // Inverse of rectIn: a span of 200 and a wanted size of 150 store -50.
    sizeDelta = size - span;
}

std::array<Vec3, 4> RectTransform::worldCorners() const {
    const Rect r = rect();
    const Vec2 a = r.min, b = r.max();
    const Transform& t = transform();
    return {t.transformPoint({a.x, a.y, 0}), t.transformPoint({a.x, b.y, 0}),
            t.transformPoint({b.x, b.y, 0}), t.transformPoint({b.x, a.y, 0})};
}

Rect RectTransform::screenRect() const {
    auto c = worldCorners();
    // Starting from a corner, not zero, keeps the origin out of the bounds.
    Vec2 lo(c[0]), hi(c[0]);
    for (auto& p : c) {
        lo = glm::min(lo, Vec2(p));
        hi = glm::max(hi, Vec2(p));
    }
    return {lo, hi - lo};
}

bool RectTransform::containsScreenPoint(Vec2 screen) const {
    // Undoing rotation and scale here lets the test use the unrotated rectangle.
    const Vec3 local = transform().inverseTransformPoint(Vec3(screen, transform().position().z));
    return rect().contains(Vec2(local));
}

}  // namespace engine
