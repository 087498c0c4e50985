#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui.h"

namespace engine {

Vec2 Canvas::referenceResolution() const {
    const Project& p = const_cast<Canvas*>(this)->engine().project();
    return {float(std::max(1, p.referenceWidth)), float(std::max(1, p.referenceHeight))};
}

void Canvas::OnCreate() {
    ForceLayout();
}

void Canvas::OnEnable() {
    ui_ = UiService::Of(engine());
    if (ui_) ui_->join(*this);
}

void Canvas::OnDisable() {
    if (ui_) ui_->leave(*this);
    ui_ = nullptr;
}

void Canvas::ForceLayout() {
    rebuild();
    layoutNodes();
    snapshot();
}

bool Canvas::LayoutIfChanged() {
    bool inputsChanged = nodes_.empty() || engine().screenSize() != laidOutScreen_;
    const Transform& t = transform();
    inputsChanged = inputsChanged || t.localPosition() != Vec3(0) ||
                    t.localScale() != Vec3(scale_, scale_, 1);
    unsigned i = 0;
    moved_.clear();
    const bool same = sameShape(object(), i, inputsChanged) && i == nodes_.size();
    if (same && !inputsChanged) {
        // Widgets that code only moved (a health bar following its unit, a dragged card): no
        // rectangle depends on where a widget sits, so each just adopts its new position.
        for (unsigned m : moved_) {
            Node& n = nodes_[m];
            n.rect->applyIn(rects_[n.parent]);
            n.anchoredPosition = n.rect->anchoredPosition;
        }
        return false;
    }
    if (!same) rebuild();
    layoutNodes();
    snapshot();
    return true;
}

void Canvas::rebuild() {
    nodes_.clear();
    appendNode(object(), 0);
}

void Canvas::appendNode(SceneObject& o, unsigned parent) {
    const auto index = static_cast<unsigned>(nodes_.size());
    const bool root = index == 0;
    Node n{};
    n.object = &o;
    n.id = o.id();
    n.rect = o.getComponent<RectTransform>();
    n.group = o.getComponent<LayoutGroup>();
    n.slider = o.getComponent<Slider>();
    n.fill = n.slider ? n.slider->fill : nullptr;
    n.fillRect = n.fill ? n.fill->rectTransform() : nullptr;
    n.parent = parent;
    n.leaf = !root && (!o.activeSelf() || o.getComponent<Canvas>());
    n.children = static_cast<unsigned>(o.transform().children().size());
    n.components = static_cast<unsigned>(o.components().size());
    nodes_.push_back(n);
    if (!n.leaf)
        for (Transform* ch : o.transform().children()) appendNode(ch->object(), index);
    nodes_[index].end = static_cast<unsigned>(nodes_.size());
}

bool Canvas::sameShape(SceneObject& o, unsigned& i, bool& inputsChanged) const {
    if (i >= nodes_.size()) return false;
    const Node& n = nodes_[i];
    // Compared before anything cached is touched: a freed object never matches a live one.
    if (n.object != &o || n.id != o.id()) return false;
    if (o.activeSelf() != n.active || o.destroyPending() != n.pending ||
        o.components().size() != n.components)
        return false;
    if (n.slider && n.slider->fill != n.fill) return false;  // the cached fill rectangle is stale
    ++i;
    if (!inputsChanged) {
        if (RectTransform* rt = n.rect; rt && i > 1 && !n.leaf) {
            inputsChanged = rt->anchorMin != n.anchorMin || rt->anchorMax != n.anchorMax ||
                            rt->pivot != n.pivot || rt->anchoredPosition != n.anchoredPosition ||
                            rt->sizeDelta != n.sizeDelta || !rt->written_;
            if (!inputsChanged && Vec2(o.transform().localPosition()) != rt->lastWritten_) {
                // A layout group places its children itself: moving one needs the layout.
                const Node& parent = nodes_[n.parent];
                if (parent.group && parent.groupEnabled)
                    inputsChanged = true;
                else
                    moved_.push_back(i - 1);
            }
        }
        if (LayoutGroup* g = n.group)
            inputsChanged = inputsChanged || g->enabled() != n.groupEnabled ||
                            g->layoutKey() != n.groupKey;
        if (Slider* sl = n.slider)
            inputsChanged = inputsChanged || sl->enabled() != n.sliderEnabled ||
                            sl->value != n.sliderValue || sl->minValue != n.sliderMin ||
                            sl->maxValue != n.sliderMax;
    }
    if (n.leaf) return true;
    const auto& children = o.transform().children();
    if (children.size() != n.children) return false;
    for (Transform* ch : children)
        if (!sameShape(ch->object(), i, inputsChanged)) return false;
    return true;
}

namespace {

// Slider::applyFill with the fill's rectangle already known.
void ApplyFill(const Slider& s, RectTransform& fill) {
    fill.anchorMin.x = 0;
    fill.anchorMax.x = s.normalizedValue();
    fill.sizeDelta.x = 0;
    fill.anchoredPosition.x = 0;
}

}  // namespace

// Top-down over the nodes: each widget is placed in its parent's rectangle, then its layout
// group places its children and its slider sizes its fill (the children come later in the
// pre-order, so they see both).
void Canvas::layoutNodes() {
    ++layouts_;
    const Vec2 screen = engine().screenSize();
    laidOutScreen_ = screen;
    const Vec2 ref = referenceResolution();
    scale_ = std::min(screen.x / ref.x, screen.y / ref.y);
    if (scale_ <= 0) scale_ = 1;
    size_ = screen / scale_;
    Transform& t = transform();
    if (t.localPosition() != Vec3(0)) t.setLocalPosition(Vec3(0));
    if (t.localScale() != Vec3(scale_, scale_, 1)) t.setLocalScale(Vec3(scale_, scale_, 1));
    rects_.resize(nodes_.size());
    for (unsigned i = 0; i < nodes_.size(); ++i) {
        Node& n = nodes_[i];
        if (i == 0) {
            rects_[0] = rect();
        } else {
            if (n.leaf) continue;
            const Rect& parent = rects_[n.parent];
            if (n.rect) {
                n.rect->applyIn(parent);
                rects_[i] = n.rect->rectIn(parent);
            } else {
                rects_[i] = Rect{};  // a plain object's children see an empty parent rectangle
            }
        }
        // A group needs the object's own rectangle.
        if (n.group && n.rect && n.group->enabled()) {
            kids_.clear();
            for (unsigned j = i + 1; j < n.end; j = nodes_[j].end) {
                const Node& c = nodes_[j];
                if (c.rect && c.object->activeSelf() && !c.object->destroyPending())
                    kids_.push_back(c.rect);
            }
            n.group->arrange(rects_[i], kids_);
        }
        if (n.slider && n.fillRect && n.slider->enabled()) ApplyFill(*n.slider, *n.fillRect);
    }
}

void Canvas::snapshot() {
    for (Node& n : nodes_) {
        SceneObject& o = *n.object;
        n.active = o.activeSelf();
        n.pending = o.destroyPending();
        n.components = static_cast<unsigned>(o.components().size());
        n.children = static_cast<unsigned>(o.transform().children().size());
        if (RectTransform* rt = n.rect) {
            n.anchorMin = rt->anchorMin;
            n.anchorMax = rt->anchorMax;
            n.pivot = rt->pivot;
            n.anchoredPosition = rt->anchoredPosition;
            n.sizeDelta = rt->sizeDelta;
        }
        if (LayoutGroup* g = n.group) {
            n.groupEnabled = g->enabled();
            n.groupKey = g->layoutKey();
        }
        if (Slider* sl = n.slider) {
            n.sliderEnabled = sl->enabled();
            n.sliderValue = sl->value;
            n.sliderMin = sl->minValue;
            n.sliderMax = sl->maxValue;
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
        for (auto& c : o.components())
            if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) out.push_back(g);
    };
    WalkUi(object(), false, {}, f);
    return out;
}

void Canvas::buildDrawList(std::vector<UiDrawItem>& out) const {
    auto f = [&](SceneObject& o, bool clipped, const Rect& clip) {
        for (auto& component : o.components()) {
            auto* g = dynamic_cast<Graphic*>(component.get());
            if (!g || !g->enabled() || g->color.a <= 0) continue;
            RectTransform* rt = g->rectTransform();
            if (!rt) continue;
            UiDrawItem item;
            auto c = rt->worldCorners();
            if (const Image* img = g->asImage()) {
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
            } else if (const Text* txt = g->asText()) {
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
    if (UiService* ui = UiService::Of(scene.engine())) return ui->canvases();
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
        for (auto& c : o.components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !g->enabled()) continue;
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
    if (UiService* ui = UiService::Of(scene.engine())) return ui->raycastAll(screen);
    std::vector<RaycastResult> out;
    auto canvases = Canvas::All(scene);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        if (auto* r = (*it)->object().getComponent<GraphicRaycaster>()) {
            auto hits = r->raycast(screen);
            out.insert(out.end(), hits.begin(), hits.end());
        }
    return out;
}

void GraphicRaycaster::OnEnable() {
    ui_ = UiService::Of(engine());
    if (ui_) ui_->join(*this);
}

void GraphicRaycaster::OnDisable() {
    if (ui_) ui_->leave(*this);
    ui_ = nullptr;
}

}  // namespace engine
