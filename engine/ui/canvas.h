#pragma once
// The screen-space canvas: root of a UI tree, drawn over the 3D view.
//
// Scaling: the canvas's reference resolution (the project's, 1080x1920 by default) is scaled
// by the smaller of screen/reference width and height ratios, so the whole reference area
// always fits (a portrait 540x960 window gives 0.5). The canvas's own rectangle is the whole
// screen in reference units, with its lower-left corner at screen (0, 0); children's local
// positions are in reference units and their world positions are screen pixels.
#include <vector>

#include "engine/content/fields.h"
#include "engine/scene/component.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

namespace engine {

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
    // widget top-down (layout groups, sliders, anchors). The UI service does it each frame.
    void ForceLayout();
    // Active graphics in draw order (hierarchy pre-order).
    std::vector<Graphic*> graphicsInDrawOrder() const;
    void buildDrawList(std::vector<UiDrawItem>& out) const;

    // Every canvas of the scene that is active, in draw order (sortingOrder, then scene order).
    static std::vector<Canvas*> All(Scene& scene);

protected:
    void OnCreate() override;

private:
    void layoutTree(SceneObject& o, const Rect& rect);
    float scale_ = 1;
    Vec2 size_{1080, 1920};
};

// What a pointer ray hit on the canvas (the physics world has its own RaycastHit).
struct RaycastResult {
    Graphic* graphic;
    int depth;  // draw index within its canvas: higher is in front
};

// On a canvas: which raycast-target graphics lie under a screen point.
class GraphicRaycaster : public Component {
public:
    // Active, enabled, raycastTarget graphics of this canvas under the point (pixels, origin
    // bottom-left), front-most first. Points outside a scroll view's viewport miss its content.
    std::vector<RaycastResult> raycast(Vec2 screen) const;
    // The same across every raycaster of the scene, front-most canvas first.
    static std::vector<RaycastResult> RaycastAll(Scene& scene, Vec2 screen);
};

}  // namespace engine
