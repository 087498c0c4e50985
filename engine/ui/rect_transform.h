#pragma once
// The rectangle of a UI widget, placed against its parent's rectangle by anchors and a pivot.
//
// Units: reference pixels of the canvas (1080x1920 by default). The canvas object's transform
// carries the screen scale, so a widget's world position is its pivot's screen position in
// pixels (origin bottom-left, y up), the same space as the pointer.
//
// The object's Transform keeps the widget's local rotation and scale, and its local position is
// written by the canvas layout from anchoredPosition. Code that moves the Transform directly (a
// dragged card set to the pointer position, a move tween) is not overwritten: the next layout
// sees that the local position is not the one it wrote and derives anchoredPosition from it.
#include <array>

#include "engine/content/fields.h"
#include "engine/core/math.h"  // Rect
#include "engine/scene/component.h"

namespace engine {

class RectTransform : public Component {
public:
    // Fractions of the parent rectangle (0,0 lower-left .. 1,1 upper-right). Equal anchors pin
    // a point; different anchors stretch the widget with the parent.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    // The widget's own origin as a fraction of its size (0.5, 0.5 is the centre).
    Vec2 pivot{0.5f, 0.5f};
    // Pivot offset from the anchor point (the anchors interpolated by the pivot).
    Vec2 anchoredPosition{0, 0};
    // Size beyond the anchors' span: with equal anchors, simply the widget's size.
    Vec2 sizeDelta{100, 100};

    static void Fields(FieldList<RectTransform>& f) {
        f("anchorMin", &RectTransform::anchorMin)("anchorMax", &RectTransform::anchorMax)(
            "pivot", &RectTransform::pivot)("anchoredPosition", &RectTransform::anchoredPosition)(
            "sizeDelta", &RectTransform::sizeDelta);
    }

    // The widget's rectangle in its own local space (the pivot is the origin).
    Rect rect() const;
    // Axis-aligned bounds of the rectangle on screen, in pixels.
    Rect screenRect() const;
    // Corners in world (= screen pixel) space: lower-left, upper-left, upper-right, lower-right.
    std::array<Vec3, 4> worldCorners() const;
    // Whether a screen point falls inside the rectangle (honours rotation and scale).
    bool containsScreenPoint(Vec2 screen) const;

    // Sets anchoredPosition and moves the Transform at once.
    void setAnchoredPosition(Vec2 p);
    // Sets a fixed size (sizeDelta along axes whose anchors coincide).
    void setSize(Vec2 size);

    // Writes the Transform's local position from the anchors (adopting a position that code
    // set on the Transform since the last write first). The canvas calls it top-down.
    void applyLayout() { applyLayoutIn(parentRect()); }
    // The same, given the parent's rectangle (the canvas's layout walk passes it down instead of
    // walking up for it at every widget).
    void applyLayoutIn(const Rect& parent);
    // The rectangle this widget has inside a parent rectangle (rect() is rectIn(parentRect())).
    Rect rectIn(const Rect& parent) const;

    // The parent's rectangle in the parent's local space: the parent widget's, the canvas's
    // when the parent is the canvas, else an empty rectangle at the origin.
    Rect parentRect() const;

protected:
    void OnCreate() override { applyLayout(); }

private:
    friend class Canvas;
    friend class LayoutGroup;
    Vec2 anchorReference(const Rect& parent) const;
    // applyLayoutIn for a widget known not to be a canvas.
    void applyIn(const Rect& parent);
    // Sets anchoredPosition so that it wins over the Transform at the next layout.
    void drivePosition(Vec2 p) {
        anchoredPosition = p;
        written_ = false;
    }
    bool written_ = false;
    Vec2 lastWritten_{0, 0};
    const Transform* lastParent_ = nullptr;
};

}  // namespace engine
