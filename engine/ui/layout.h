#pragma once
// Layout groups: place the ACTIVE children of their object in a row, a column or a grid, in
// hierarchy order. A laid-out child's anchors and pivot are set to the group's upper-left
// corner; its anchoredPosition (and for a grid its size) is overwritten on every layout.
#include <array>
#include <vector>

#include "engine/content/fields.h"
#include "engine/scene/component.h"
#include "engine/ui/widgets.h"

namespace engine {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
    static void Fields(FieldList<Padding>& f) {
        f("left", &Padding::left)("right", &Padding::right)("top", &Padding::top)("bottom",
                                                                                  &Padding::bottom);
    }
};

class LayoutGroup : public Component {
public:
    Padding padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    // Places the children now (looks up its own rectangle and its children).
    void layoutChildren();
    // Places `kids` (its active children with a RectTransform, in order) inside `self`, its own
    // rectangle. The canvas layout calls it with what it already knows, before placing the
    // children themselves; the positions take effect as the layout reaches each child.
    virtual void arrange(const Rect& self, const std::vector<RectTransform*>& kids) = 0;
    // Every setting that moves the children, as numbers: a layout is due when it changes.
    virtual std::array<float, 12> layoutKey() const;

protected:
    // Active children with a RectTransform, in order.
    std::vector<RectTransform*> activeChildren() const;
    // Pins a child at a position given from the group's upper-left inner corner (x right,
    // y down, reference units) with its size, inside the group's rectangle `self`.
    static void place(RectTransform& child, Vec2 fromTopLeft, Vec2 size);
};

// One row (horizontal) or one column (vertical); each child keeps its own size.
class HorizontalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    static void Fields(FieldList<HorizontalLayoutGroup>& f) {
        f("spacing", &HorizontalLayoutGroup::spacing)(
            "padding",
            static_cast<Padding HorizontalLayoutGroup::*>(&HorizontalLayoutGroup::padding))(
            "childAlignment", static_cast<TextAnchor HorizontalLayoutGroup::*>(
                                  &HorizontalLayoutGroup::childAlignment));
    }
    void arrange(const Rect& self, const std::vector<RectTransform*>& kids) override;
    std::array<float, 12> layoutKey() const override;
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    static void Fields(FieldList<VerticalLayoutGroup>& f) {
        f("spacing", &VerticalLayoutGroup::spacing)(
            "padding", static_cast<Padding VerticalLayoutGroup::*>(&VerticalLayoutGroup::padding))(
            "childAlignment",
            static_cast<TextAnchor VerticalLayoutGroup::*>(&VerticalLayoutGroup::childAlignment));
    }
    void arrange(const Rect& self, const std::vector<RectTransform*>& kids) override;
    std::array<float, 12> layoutKey() const override;
};

// Rows of equal cells, filled left to right then top to bottom. `columns` 0 fits as many
// columns as the width allows (at least one). Children are sized to the cell.
class GridLayoutGroup : public LayoutGroup {
public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    int columns = 0;
    static void Fields(FieldList<GridLayoutGroup>& f) {
        f("cellSize", &GridLayoutGroup::cellSize)("spacing", &GridLayoutGroup::spacing)(
            "columns", &GridLayoutGroup::columns)(
            "padding", static_cast<Padding GridLayoutGroup::*>(&GridLayoutGroup::padding))(
            "childAlignment",
            static_cast<TextAnchor GridLayoutGroup::*>(&GridLayoutGroup::childAlignment));
    }
    void arrange(const Rect& self, const std::vector<RectTransform*>& kids) override;
    std::array<float, 12> layoutKey() const override;
};

}  // namespace engine
