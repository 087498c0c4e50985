/*
 * Layout groups write anchors, size and position into their children. Each arrange() measures the
 * block of children, aligns it inside the padding, then hands each child to place(). Offsets there
 * run from the upper-left corner with y down; place() turns them into y-up positions.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_object.h"

namespace engine {

// Children without a RectTransform or awaiting destruction take no slot, so they leave no gap in
// the row or grid.
std::vector<RectTransform*> LayoutGroup::activeChildren() const {
    std::vector<RectTransform*> out;
    for (Transform* ch : transform().children())
        if (ch->object().activeSelf() && !ch->object().destroyPending())
            if (auto* rt = ch->object().getComponent<RectTransform>()) out.push_back(rt);
    return out;
}

void LayoutGroup::layoutChildren() {
    auto* self = object().getComponent<RectTransform>();
    if (!self) return;
    const Rect r = self->rect();
    arrange(r, activeChildren());
    // Outside a canvas layout nobody reaches the children next: place them now.
    for (Transform* ch : transform().children())
        if (auto* rt = ch->object().getComponent<RectTransform>(); rt && ch->object().activeSelf())
            rt->applyLayoutIn(r);
}

// Slots 0 to 5 are common to all groups, and derived classes write from 6 on; unused slots stay 0.
// A new setting needs a slot here, or changing it triggers no layout.
std::array<float, 12> LayoutGroup::layoutKey() const {
    return {padding.left, padding.right, padding.top, padding.bottom,
            float(static_cast<int>(childAlignment)), enabled() ? 1.0f : 0.0f};
}

// With pivot (0.5, 0.5), size 100x40 and point (10, 20), the position is (10 + 50, -20 - 20) =
// (60, -40).
void LayoutGroup::place(RectTransform& child, Vec2 fromTopLeft, Vec2 size) {
    child.anchorMin = child.anchorMax = {0, 1};
    child.sizeDelta = size;
    // The pivot keeps its meaning: the child's upper-left corner lands on the given point.
    // The group drives the position: it wins over wherever code last put the child.
    child.drivePosition(
        {fromTopLeft.x + child.pivot.x * size.x, -fromTopLeft.y - (1 - child.pivot.y) * size.y});
}

std::array<float, 12> HorizontalLayoutGroup::layoutKey() const {
    auto k = LayoutGroup::layoutKey();
    k[6] = spacing;
    return k;
}
std::array<float, 12> VerticalLayoutGroup::layoutKey() const {
    auto k = LayoutGroup::layoutKey();
    k[6] = spacing;
    return k;
}
std::array<float, 12> GridLayoutGroup::layoutKey() const {
    auto k = LayoutGroup::layoutKey();
    k[6] = spacing.x;
    k[7] = spacing.y;
    k[8] = cellSize.x;
    k[9] = cellSize.y;
    k[10] = float(columns);
    return k;
}

namespace {

// Offset of a block of `used` size inside `avail`, for the alignment fraction (0 start, 1 end).
float Align(float avail, float used, float fraction) {
    // Negative when the block is larger than the space: 140 in 100 at fraction 0.5 gives -20,
    // overflowing equally on both sides.
    return (avail - used) * fraction;
}

}  // namespace

void HorizontalLayoutGroup::arrange(const Rect& self, const std::vector<RectTransform*>& kids) {
    if (!kids.empty()) {
        const Vec2 inner =
            self.size - Vec2(padding.left + padding.right, padding.top + padding.bottom);
        // The check for an empty list above keeps size() - 1 from wrapping around.
        float total = spacing * float(kids.size() - 1);
        for (auto* k : kids) total += k->rectIn(self).size.x;
        const Vec2 f = AnchorFraction(childAlignment);
        float x = padding.left + Align(inner.x, total, f.x);
        for (auto* k : kids) {
            // Read before place() overwrites the anchors and sizeDelta.
            const Vec2 size = k->rectIn(self).size;
            // The fraction counts from the bottom but y runs down from the top, hence 1 - f.y.
            const float y = padding.top + Align(inner.y, size.y, 1 - f.y);
            place(*k, {x, y}, size);
            x += size.x + spacing;
        }
    }
}

// Stacks along y as one aligned block, while x is aligned for each child by its own width.
void VerticalLayoutGroup::arrange(const Rect& self, const std::vector<RectTransform*>& kids) {
    if (!kids.empty()) {
        const Vec2 inner =
            self.size - Vec2(padding.left + padding.right, padding.top + padding.bottom);
        float total = spacing * float(kids.size() - 1);
        for (auto* k : kids) total += k->rectIn(self).size.y;
        const Vec2 f = AnchorFraction(childAlignment);
        float y = padding.top + Align(inner.y, total, 1 - f.y);
        for (auto* k : kids) {
            const Vec2 size = k->rectIn(self).size;
            const float x = padding.left + Align(inner.x, size.x, f.x);
            place(*k, {x, y}, size);
            y += size.y + spacing;
        }
    }
}

void GridLayoutGroup::arrange(const Rect& self, const std::vector<RectTransform*>& kids) {
    if (kids.empty()) return;
    const Vec2 inner =
        self.size - Vec2(padding.left + padding.right, padding.top + padding.bottom);
    int cols = columns;
    // The extra spacing offsets the gap the last column lacks: width 320, cells of 100 and spacing
    // 10 give 330 / 110 = 3 columns.
    if (cols <= 0)
        cols = std::max(1, int(std::floor((inner.x + spacing.x) / (cellSize.x + spacing.x))));
    // No more columns than children, so a short single row is aligned by the width it really
    // fills.
    cols = std::min<int>(cols, int(kids.size()));
    // Rounds up: 7 children in 3 columns need 3 rows.
    const int rows = (int(kids.size()) + cols - 1) / cols;
    const Vec2 used(cols * cellSize.x + (cols - 1) * spacing.x,
                    rows * cellSize.y + (rows - 1) * spacing.y);
    const Vec2 f = AnchorFraction(childAlignment);
    const Vec2 start(padding.left + Align(inner.x, used.x, f.x),
                     padding.top + Align(inner.y, used.y, 1 - f.y));
    for (size_t i = 0; i < kids.size(); ++i) {
        // Child 4 of a 3-column grid lands in column 1, row 1. A partly filled last row starts at
        // the block's left edge and is not aligned separately.
        const int c = int(i) % cols, r = int(i) / cols;
        place(*kids[i], start + Vec2(c * (cellSize.x + spacing.x), r * (cellSize.y + spacing.y)),
              cellSize);
    }
}

}  // namespace engine
