#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/ui/layout.h"

namespace engine {

Vec2 Canvas::referenceResolution() const {
    const Project& p = const_cast<Canvas*>(this)->engine().project();
    return {float(std::max(1, p.referenceWidth)), float(std::max(1, p.referenceHeight))};
}

void Canvas::OnCreate() {
    ForceLayout();
}

void Canvas::ForceLayout() {
    const Vec2 screen = engine().screenSize();
    const Vec2 ref = referenceResolution();
    scale_ = std::min(screen.x / ref.x, screen.y / ref.y);
    if (scale_ <= 0) scale_ = 1;
    size_ = screen / scale_;
    Transform& t = transform();
    if (t.localPosition() != Vec3(0)) t.setLocalPosition(Vec3(0));
    if (t.localScale() != Vec3(scale_, scale_, 1)) t.setLocalScale(Vec3(scale_, scale_, 1));
    layoutTree(object(), rect());
}

// `rect` is o's own rectangle, handed down so that no widget walks up for its parent's.
void Canvas::layoutTree(SceneObject& o, const Rect& rect) {
    for (auto* g : o.getComponents<LayoutGroup>())
        if (g->enabled()) g->layoutChildren();
    for (auto* s : o.getComponents<Slider>())
        if (s->enabled()) s->applyFill();
    for (Transform* ch : o.transform().children()) {
        SceneObject& c = ch->object();
        if (!c.activeSelf() || c.getComponent<Canvas>()) continue;
        if (auto* rt = c.getComponent<RectTransform>()) {
            rt->applyLayoutIn(rect);
            layoutTree(c, rt->rectIn(rect));
        } else {
            layoutTree(c, Rect{});  // a plain object's children see an empty parent rectangle
        }
    }
}

namespace {

// Pre-order walk over active objects below a canvas, with the clip rectangle of enclosing
// scroll views (a scroll view clips its descendants, not itself).
template <class F>
void WalkUi(SceneObject& o, bool clipped, Rect clip, F& f) {
    if (!o.activeSelf()) return;
    f(o, clipped, clip);
    if (auto* sv = o.getComponent<ScrollView>(); sv && sv->isActiveAndEnabled()) {
        if (RectTransform* vp = sv->viewportRect()) {
            Rect v = vp->screenRect();
            if (clipped) {
                const Vec2 lo = glm::max(v.min, clip.min), hi = glm::min(v.max(), clip.max());
                v = {lo, glm::max(hi - lo, Vec2(0))};
            }
            clipped = true;
            clip = v;
        }
    }
    for (Transform* ch : o.transform().children())
        if (!ch->object().getComponent<Canvas>()) WalkUi(ch->object(), clipped, clip, f);
}

}  // namespace

std::vector<Graphic*> Canvas::graphicsInDrawOrder() const {
    std::vector<Graphic*> out;
    auto f = [&](SceneObject& o, bool, const Rect&) {
        for (auto* g : o.getComponents<Graphic>())
            if (g->enabled()) out.push_back(g);
    };
    WalkUi(object(), false, {}, f);
    return out;
}

void Canvas::buildDrawList(std::vector<UiDrawItem>& out) const {
    auto f = [&](SceneObject& o, bool clipped, const Rect& clip) {
        for (auto* g : o.getComponents<Graphic>()) {
            if (!g->enabled() || g->color.a <= 0) continue;
            RectTransform* rt = g->rectTransform();
            if (!rt) continue;
            UiDrawItem item;
            auto c = rt->worldCorners();
            if (auto* img = dynamic_cast<Image*>(g)) {
                item.kind = UiDrawItem::Kind::Image;
                item.sprite = img->sprite;
                if (img->sliced()) item.border = img->border;
                if (img->keepProportions && img->sprite && img->sprite->height() > 0) {
                    // Shrink the rectangle around its centre to the sprite's proportions.
                    const Rect r = rt->rect();
                    const float ratio = float(img->sprite->width()) / float(img->sprite->height());
                    Vec2 size = r.size;
                    if (size.x / std::max(size.y, 1e-6f) > ratio)
                        size.x = size.y * ratio;
                    else
                        size.y = size.x / ratio;
                    const Vec2 a = r.center() - size * 0.5f, b = r.center() + size * 0.5f;
                    const Transform& t = rt->transform();
                    c = {t.transformPoint({a.x, a.y, 0}), t.transformPoint({a.x, b.y, 0}),
                         t.transformPoint({b.x, b.y, 0}), t.transformPoint({b.x, a.y, 0})};
                }
            } else if (auto* txt = dynamic_cast<Text*>(g)) {
                if (txt->text.empty()) continue;
                item.kind = UiDrawItem::Kind::Text;
                item.text = txt;
            } else {
                continue;
            }
            for (int i = 0; i < 4; ++i) item.corners[i] = Vec2(c[i]);
            item.color = g->color;
            item.pixelScale = rt->transform().lossyScale().y;
            item.clipped = clipped;
            item.clip = clip;
            out.push_back(item);
        }
    };
    WalkUi(const_cast<Canvas*>(this)->object(), false, {}, f);
}

std::vector<Canvas*> Canvas::All(Scene& scene) {
    auto all = scene.findObjectsOfType<Canvas>();
    std::erase_if(all, [](Canvas* c) { return !c->isActiveAndEnabled(); });
    std::stable_sort(all.begin(), all.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return all;
}

std::vector<RaycastResult> GraphicRaycaster::raycast(Vec2 screen) const {
    std::vector<RaycastResult> hits;
    if (!isActiveAndEnabled()) return hits;
    int depth = 0;
    auto f = [&](SceneObject& o, bool clipped, const Rect& clip) {
        for (auto* g : o.getComponents<Graphic>()) {
            if (!g->enabled()) continue;
            const int d = depth++;
            if (!g->raycastTarget) continue;
            if (clipped && !clip.contains(screen)) continue;
            RectTransform* rt = g->rectTransform();
            if (rt && rt->containsScreenPoint(screen)) hits.push_back({g, d});
        }
    };
    WalkUi(const_cast<GraphicRaycaster*>(this)->object(), false, {}, f);
    std::reverse(hits.begin(), hits.end());
    return hits;
}

std::vector<RaycastResult> GraphicRaycaster::RaycastAll(Scene& scene, Vec2 screen) {
    std::vector<RaycastResult> out;
    auto canvases = Canvas::All(scene);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        if (auto* r = (*it)->object().getComponent<GraphicRaycaster>()) {
            auto hits = r->raycast(screen);
            out.insert(out.end(), hits.begin(), hits.end());
        }
    return out;
}

}  // namespace engine
