#pragma once
// The screen-space canvas: root of a UI tree, drawn over the 3D view.
//
// Scaling: the canvas's reference resolution (the project's, 1080x1920 by default) is scaled
// by the smaller of screen/reference width and height ratios, so the whole reference area
// always fits (a portrait 540x960 window gives 0.5). The canvas's own rectangle is the whole
// screen in reference units, with its lower-left corner at screen (0, 0); children's local
// positions are in reference units and their world positions are screen pixels.
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/fields.h"
#include "engine/scene/component.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

namespace engine {

class LayoutGroup;
class ReportedSubtree;
class ScrollView;
class UiService;

// What a pointer ray hit on the canvas (the physics world has its own RaycastHit).
struct RaycastResult {
    Graphic* graphic;
    int depth;  // draw index within its canvas: higher is in front
};

// One thing to draw, in screen pixels, produced by the canvas in draw order.
struct UiDrawItem {
    enum class Kind { Image, Text } kind = Kind::Image;
    std::array<Vec2, 4> corners;  // lower-left, upper-left, upper-right, lower-right
    Color color{1, 1, 1, 1};
    const Sprite* sprite = nullptr;  // images; null is plain colour
    Vec4 border{0, 0, 0, 0};         // images: the Image's nine-slice border, sprite pixels
    const Text* text = nullptr;      // texts
    float pixelScale = 1;            // screen pixels per reference unit (text size)
    bool clipped = false;            // draw only inside `clip` (a scroll view's viewport)
    Rect clip;
};

class Canvas : public Component {
public:
    // Canvases draw in ascending order, over the 3D view; the highest is hit first.
    int sortingOrder = 0;
    static void Fields(FieldList<Canvas>& f) { f("sortingOrder", &Canvas::sortingOrder); }

    // Screen pixels per reference unit.
    float scaleFactor() const { return scale_; }
    Vec2 referenceResolution() const;
    // The whole screen in reference units, lower-left corner at the origin. Children of the
    // canvas are placed against it (a RectTransform on the canvas object reports it too).
    Rect rect() const { return {{0, 0}, size_}; }

    // Lays out the whole tree now: canvas scale from the screen size, then every active
    // widget top-down (layout groups, sliders, anchors).
    void ForceLayout();
    // Lays out what changed since the last layout: all of it when the screen size changed,
    // else each subtree whose inputs changed (its shape: children added, removed, reordered,
    // activated or deactivated, components added; a widget's anchors, pivot, position or size,
    // in fields or its Transform's local position; a layout group's settings; a slider's
    // values). Subtrees whose objects report no change of shape cost a pass over their widgets'
    // fields, not a walk of the scene; subtrees under a ReportedSubtree cost nothing until their
    // owner reports a change. The UI service calls it once a frame; returns whether it laid
    // anything out.
    bool LayoutIfChanged();
    // How many layouts this canvas has run, whole or in part (tests and benchmarks watch it).
    unsigned layoutCount() const { return layouts_; }
    // Goes up whenever a widget of the canvas may have moved on screen: a layout, or widgets
    // that code moved adopting their position.
    unsigned changeCount() const { return changes_; }
    // Active graphics in draw order (hierarchy pre-order).
    std::vector<Graphic*> graphicsInDrawOrder() const;
    void buildDrawList(std::vector<UiDrawItem>& out) const;
    // Raycast-target graphics of this canvas under a screen point, front-most first.
    void raycast(Vec2 screen, std::vector<RaycastResult>& hits) const;

    // Every canvas of the scene that is active, in draw order (sortingOrder, then the order in
    // which they became active). Asks the UI service; without one, walks the scene.
    static std::vector<Canvas*> All(Scene& scene);
    // The canvas on the scene's root object called `name`, made on first use with the given
    // sortingOrder: many small widget trees (health bars) share it and are laid out and drawn
    // as one canvas.
    static Canvas& Shared(Scene& scene, const std::string& name, int sortingOrder);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // The tree as last laid out, in pre-order, with the inputs the layout read and the widget
    // parts the draw list and raycasts use, found once when the node is made.
    struct Node {
        // What a comparison of the widget's inputs reads, at the front: two cache lines.
        SceneObject* object;
        RectTransform* rect;
        unsigned parent;  // index of the parent node (0 for the root itself)
        unsigned end;     // one past the last node of its subtree
        // Widget inputs after the last layout.
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        bool leaf;  // inactive, or a nested canvas: its subtree is not laid out here
        bool active, pending;
        bool groupEnabled, sliderEnabled;
        bool fillInside;     // the slider's fill is in its own subtree
        unsigned reportSeen;  // the round of reports that last compared it
        // The object's transform version when its position was last found where the layout
        // put it: while the dense table still holds it, the transform is not read again.
        std::uint32_t versionSlot;
        unsigned long long placedVersion;
        LayoutGroup* group;
        Slider* slider;
        float sliderValue, sliderMin, sliderMax;
        const Image* fill;
        RectTransform* fillRect;  // the slider's fill, as last laid out
        // The rest: the tree's shape, and what the draw list and raycasts use.
        unsigned long long id;     // with the pointer: a freed object's address may be reused
        unsigned long long shape;  // the object's shape version when last compared
        unsigned children, components;
        ScrollView* scroll;
        ReportedSubtree* reporter;  // on this object: its owner reports changes below
        unsigned firstGraphic, graphicCount;  // in graphics_
        std::array<float, 12> groupKey;
    };
    void rebuild();
    // Appends the nodes of o's subtree to `out`: nodes_ itself (a rebuild) or scratch_.
    void appendNode(std::vector<Node>& out, SceneObject& o, unsigned parent);
    // Compares the live object `o` (known to be node i's) and its subtree with the nodes:
    // rebuilds the nodes of subtrees whose shape changed and notes in dirty_ the subtrees to
    // lay out again and in moved_ the widgets whose only change is their position.
    // `trusted`: o lies in a subtree whose owner reports its changes (see ReportedSubtree),
    // so only its shape is compared here.
    void compare(SceneObject& o, unsigned i, bool trusted);
    void compareInputs(unsigned i);
    // compareInputs over the nodes [first, end), every one of them.
    void compareSpan(unsigned first, unsigned end);
    // compareInputs over the nodes [first, end) outside trusted subtrees.
    void compareUntrusted(unsigned first, unsigned end);
    // Compares what owners of trusted subtrees reported since the last layout: a subtree, or
    // one widget in it.
    void compareReported();
    // compareInputs(k) unless this round of reports has compared it already.
    void compareOnce(unsigned k);
    // Finds, once per change of the nodes, the spans of nodes outside trusted subtrees and the
    // trusted subtrees' roots by object id.
    void plan();
    bool ownShapeChanged(SceneObject& o, unsigned i) const;
    void replaceSubtree(unsigned i, SceneObject& o);
    void markDirty(unsigned i);
    void layoutRange(unsigned first);
    void snapshotRange(unsigned first);
    // Makes sure the nodes describe the live tree (the draw list and raycasts walk them).
    void ensureCurrent() const;
    // Calls f(node index, clipped, clip) for every active node in draw order.
    template <class F>
    void forEachDrawn(F&& f) const;

    float scale_ = 1;
    Vec2 size_{1080, 1920};
    Vec2 laidOutScreen_{-1, -1};
    std::vector<Node> nodes_;
    std::vector<Rect> rects_;            // each node's rectangle as of the last layout
    std::vector<Graphic*> graphics_;     // the nodes' graphics, in component order
    std::vector<Node> scratch_;          // a subtree being rebuilt, to go in at scratchBase_
    unsigned scratchBase_ = 0;
    std::vector<RectTransform*> kids_;   // scratch: a group's active children
    std::vector<unsigned> moved_;        // scratch: nodes whose widget code only moved
    std::vector<unsigned> dirty_;        // scratch: subtrees to lay out again
    mutable std::vector<std::pair<bool, Rect>> clips_;  // scratch: what each node's children clip to
    // Trusted subtrees (see compare) are compared only when reported: while the canvas is
    // joined to the UI service, which takes the reports, and not in the first layout after it
    // joins (changes made meanwhile were not taken for it).
    bool trusting_ = false;
    bool compareAll_ = true;
    bool planned_ = false;                // open_ and reporters_ describe nodes_
    // Node spans outside trusted subtrees, without the leaves (compareInputs finds nothing there).
    std::vector<std::pair<unsigned, unsigned>> open_;
    // Every reporter's subtree root, those nested in another's included: object id, node
    // index; in id order.
    std::vector<std::pair<unsigned long long, unsigned>> reporters_;
    // What a report looks up, for every node, dense: a report finds its subtree's root by the
    // place its reporter was told (checked here), and the part in the subtree by id, without
    // reading the nodes it passes.
    struct Key {
        unsigned long long id;
        unsigned end;
        bool reporter;
    };
    std::vector<Key> keys_;
    unsigned reportRound_ = 0;  // one per compareReported that found reporters
    bool rebuildAll_ = false;
    unsigned layouts_ = 0;
    unsigned changes_ = 0;
    UiService* ui_ = nullptr;      // joined while active and enabled
};

// On the root object of a widget subtree whose owner makes every change to the subtree's
// widget inputs itself (a RectTransform's fields or its Transform's local position, a layout
// group's settings, a slider's values) and says so by calling changed(): the canvas then
// compares that subtree's widgets only in the layouts after a report, instead of at every
// layout, so a subtree nobody touched costs it nothing. Changes of shape (objects added,
// removed, reordered, shown or hidden, components added) and of the screen size are still found
// by the canvas itself. Code that writes such a subtree's widgets behind its owner's back must
// call changed() too. Without the UI service (InstallUi) the canvas compares the subtree at
// every layout like any other. Health bars use it: a hundred bars standing still cost their
// canvas nothing.
class ReportedSubtree : public Component {
public:
    // A widget input of the subtree changed: the canvas compares the subtree at its next
    // layout.
    void changed();
    // Only the widget on `part` (an object of the subtree) changed: the canvas compares that one
    // widget. A part that is not drawn now (hidden, or not in the subtree) is not compared: it is
    // laid out afresh when it is shown.
    void changed(const SceneObject& part);

protected:
    void OnCreate() override;

private:
    friend class Canvas;
    UiService* ui_ = nullptr;
    // The object's id, kept so that a report reads nothing else (an id changes only when a
    // pooled instance is reused, and a template with this component is never pooled).
    unsigned long long id_ = 0;
    // Its place among its canvas's nodes as of the canvas's last look at them, passed with its
    // reports: the canvas checks it and searches only when it no longer holds.
    unsigned hint_ = UINT_MAX;
};

// On a canvas: which raycast-target graphics lie under a screen point.
class GraphicRaycaster : public Component {
public:
    // Active, enabled, raycastTarget graphics of this canvas under the point (pixels, origin
    // bottom-left), front-most first. Points outside a scroll view's viewport miss its content.
    std::vector<RaycastResult> raycast(Vec2 screen) const;
    // The same across every raycaster of the scene, front-most canvas first.
    static std::vector<RaycastResult> RaycastAll(Scene& scene, Vec2 screen);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    UiService* ui_ = nullptr;
    mutable Canvas* canvas_ = nullptr;  // the canvas on the same object, found when enabled
};

}  // namespace engine
