#include "engine/ui/canvas.h"

#include <algorithm>
#include <tuple>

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
    compareAll_ = true;  // reports made while it was away were not taken for it
}

void Canvas::OnDisable() {
    if (ui_) ui_->leave(*this);
    ui_ = nullptr;
}

void Canvas::ForceLayout() {
    ++changes_;
    rebuildAll_ = false;
    rebuild();
    layoutRange(0);
    snapshotRange(0);
}

bool Canvas::LayoutIfChanged() {
    const Transform& t = transform();
    if (rebuildAll_ || nodes_.empty() || engine().screenSize() != laidOutScreen_ ||
        t.localPosition() != Vec3(0) || t.localScale() != Vec3(scale_, scale_, 1)) {
        ForceLayout();
        return true;
    }
    dirty_.clear();
    moved_.clear();
    trusting_ = ui_ && !compareAll_;
    compareAll_ = false;
    if (!trusting_) {
        compare(object(), 0, false);
    } else if (object().shapeVersion() == nodes_[0].shape) {
        // The usual frame: only the widgets outside trusted subtrees, then what was reported.
        if (!planned_) plan();
        for (const auto& [first, end] : open_) compareSpan(first, end);
    } else {
        compare(object(), 0, false);
    }
    if (!rebuildAll_ && trusting_) compareReported();
    if (rebuildAll_) {
        ForceLayout();
        return true;
    }
    // Lay out each changed subtree once (pre-order: a subtree inside an earlier one is done
    // with it). Reports come in any order.
    std::sort(dirty_.begin(), dirty_.end());
    std::sort(moved_.begin(), moved_.end());
    unsigned covered = 0;  // one past the last node laid out
    size_t m = 0;
    for (unsigned d : dirty_) {
        if (d < covered) continue;
        // Widgets before this subtree that code only moved just adopt their position.
        for (; m < moved_.size() && moved_[m] < d; ++m)
            if (moved_[m] >= covered) {
                Node& n = nodes_[moved_[m]];
                n.rect->applyIn(rects_[n.parent]);
                n.anchoredPosition = n.rect->anchoredPosition;
            }
        layoutRange(d);
        snapshotRange(d);
        covered = nodes_[d].end;
    }
    for (; m < moved_.size(); ++m)
        if (moved_[m] >= covered) {
            Node& n = nodes_[moved_[m]];
            n.rect->applyIn(rects_[n.parent]);
            n.anchoredPosition = n.rect->anchoredPosition;
        }
    if (!dirty_.empty() || !moved_.empty()) ++changes_;
    return !dirty_.empty();
}

void Canvas::rebuild() {
    planned_ = false;
    nodes_.clear();
    graphics_.clear();
    appendNode(nodes_, object(), 0);
    rects_.assign(nodes_.size(), Rect{});
}

void Canvas::appendNode(std::vector<Node>& out, SceneObject& o, unsigned parent) {
    // Indices are nodes_'s: scratch_ goes in at scratchBase_.
    const unsigned base = &out == &nodes_ ? 0 : scratchBase_;
    const auto local = static_cast<unsigned>(out.size());
    const unsigned index = base + local;
    const bool root = index == 0;
    Node n{};
    n.object = &o;
    n.id = o.id();
    n.versionSlot = o.transform().versionSlot();
    n.placedVersion = ~0ull;  // no version a transform has
    n.shape = o.shapeVersion();
    n.parent = parent;
    n.firstGraphic = static_cast<unsigned>(graphics_.size());
    // The one pass over the object's components that finds its widget parts: drawing and
    // raycasts use what is found here.
    for (const auto& c : o.components()) {
        Component* part = c.get();
        if (auto* g = dynamic_cast<Graphic*>(part)) {
            graphics_.push_back(g);
        } else if (auto* rt = dynamic_cast<RectTransform*>(part)) {
            if (!n.rect) n.rect = rt;
        } else if (auto* lg = dynamic_cast<LayoutGroup*>(part)) {
            if (!n.group) n.group = lg;
        } else if (auto* sl = dynamic_cast<Slider*>(part)) {
            if (!n.slider) n.slider = sl;
        } else if (auto* sv = dynamic_cast<ScrollView*>(part)) {
            if (!n.scroll) n.scroll = sv;
        } else if (auto* rs = dynamic_cast<ReportedSubtree*>(part)) {
            n.reporter = rs;
        } else if (!root && dynamic_cast<Canvas*>(part)) {
            n.leaf = true;  // a nested canvas lays itself out and draws itself
        }
    }
    n.graphicCount = static_cast<unsigned>(graphics_.size()) - n.firstGraphic;
    n.fill = n.slider ? n.slider->fill : nullptr;
    n.fillRect = n.fill ? n.fill->rectTransform() : nullptr;
    n.leaf = n.leaf || (!root && !o.activeSelf());
    n.active = o.activeSelf();
    n.pending = o.destroyPending();
    n.children = static_cast<unsigned>(o.transform().children().size());
    n.components = static_cast<unsigned>(o.components().size());
    out.push_back(n);
    if (!out[local].leaf)
        for (Transform* ch : o.transform().children()) appendNode(out, ch->object(), index);
    out[local].end = base + static_cast<unsigned>(out.size());
    // A slider whose fill lies outside its own subtree needs the whole canvas laid out when
    // its value changes.
    if (Node& s = out[local]; s.fillRect) {
        s.fillInside = false;
        for (size_t k = local + 1; k < out.size(); ++k)
            if (out[k].rect == s.fillRect) s.fillInside = true;
    }
}

bool Canvas::ownShapeChanged(SceneObject& o, unsigned i) const {
    const Node& n = nodes_[i];
    if (o.activeSelf() != n.active || o.destroyPending() != n.pending ||
        o.components().size() != n.components)
        return true;
    if (n.leaf && i > 0) return false;
    const auto& children = o.transform().children();
    if (children.size() != n.children) return true;
    unsigned j = i + 1;
    for (Transform* ch : children) {
        // Compared before anything cached is touched: a freed object never matches a live one.
        const Node& c = nodes_[j];
        if (c.object != &ch->object() || c.id != ch->object().id()) return true;
        j = c.end;
    }
    return false;
}

void Canvas::compare(SceneObject& o, unsigned i, bool trusted) {
    trusted = trusted || (trusting_ && nodes_[i].reporter);
    if (o.shapeVersion() == nodes_[i].shape) {
        // Nothing was added, removed, moved in the tree, switched on or off below: the nodes
        // still describe it, and only the widgets' inputs can differ.
        if (!trusted) compareUntrusted(i, nodes_[i].end);
        return;
    }
    if (ownShapeChanged(o, i)) {
        if (i == 0)
            rebuildAll_ = true;
        else
            replaceSubtree(i, o);
        return;
    }
    nodes_[i].shape = o.shapeVersion();
    if (!trusted) compareInputs(i);
    if (nodes_[i].leaf && i > 0) return;
    unsigned j = i + 1;
    for (Transform* ch : o.transform().children()) {
        compare(ch->object(), j, trusted);
        if (rebuildAll_) return;
        j = nodes_[j].end;  // after compare: a rebuilt subtree may have another size
    }
}

void Canvas::compareSpan(unsigned first, unsigned end) {
    // The widgets' own memory is what this costs: ask for it a few nodes ahead.
    constexpr unsigned kAhead = 6;
    for (unsigned k = first; k < end; ++k) {
        if (k + kAhead < end) {
            const Node& next = nodes_[k + kAhead];
            __builtin_prefetch(next.rect);
            __builtin_prefetch(&next.object->transform());
            if (next.slider) __builtin_prefetch(next.slider);
        }
        compareInputs(k);
    }
}

void Canvas::compareUntrusted(unsigned first, unsigned end) {
    if (!trusting_) {
        compareSpan(first, end);
        return;
    }
    for (unsigned k = first; k < end;) {
        unsigned run = k;
        while (run < end && !nodes_[run].reporter) ++run;
        compareSpan(k, run);
        k = run < end ? nodes_[run].end : end;  // over the trusted subtree at `run`
    }
}

void Canvas::plan() {
    open_.clear();
    reporters_.clear();
    const auto size = static_cast<unsigned>(nodes_.size());
    keys_.resize(size);
    for (unsigned k = 0; k < size; ++k) {
        const Node& n = nodes_[k];
        keys_[k] = {n.id, n.end, n.reporter != nullptr};
        if (n.reporter) n.reporter->hint_ = k;
    }
    // The spans leave out leaves (hidden widgets, nested canvases): comparing one reads its node
    // to find nothing to compare.
    auto addOpen = [&](unsigned first, unsigned end) {
        for (unsigned i = first; i < end;) {
            while (i < end && i > 0 && nodes_[i].leaf) ++i;
            unsigned j = i;
            while (j < end && !(j > 0 && nodes_[j].leaf)) ++j;
            if (j > i) open_.emplace_back(i, j);
            i = j;
        }
    };
    for (unsigned k = 0; k < size;) {
        unsigned run = k;
        while (run < size && !nodes_[run].reporter) ++run;
        addOpen(k, run);
        if (run == size) break;
        // The subtree's own reporter, then any reporter nested in it: each reports under its
        // own id, and its report compares its own subtree.
        const unsigned end = nodes_[run].end;
        for (unsigned r = run; r < end; ++r)
            if (nodes_[r].reporter) reporters_.emplace_back(nodes_[r].id, r);
        k = end;
    }
    // Bars are made, and put on their canvas, one after the other: the ids come in order.
    if (!std::is_sorted(reporters_.begin(), reporters_.end()))
        std::sort(reporters_.begin(), reporters_.end());
    planned_ = true;
}

void Canvas::compareReported() {
    const std::vector<UiService::Report>& reports = ui_->reports();
    if (reports.empty()) return;
    if (!planned_) plan();
    if (reporters_.empty()) return;
    ++reportRound_;
    for (const UiService::Report& r : reports) {
        unsigned first = r.hint;
        if (first >= keys_.size() || keys_[first].id != r.subtree || !keys_[first].reporter) {
            auto it = std::lower_bound(reporters_.begin(), reporters_.end(),
                                       std::pair<unsigned long long, unsigned>(r.subtree, 0));
            if (it == reporters_.end() || it->first != r.subtree) continue;  // another canvas's
            first = it->second;
        }
        const unsigned end = keys_[first].end;
        if (r.part == 0) {
            for (unsigned k = first; k < end; ++k) compareOnce(k);
            continue;
        }
        for (unsigned k = first; k < end; ++k)
            if (keys_[k].id == r.part) {
                compareOnce(k);
                break;
            }
    }
}

void Canvas::compareOnce(unsigned k) {
    Node& n = nodes_[k];
    if (n.reportSeen == reportRound_) return;
    n.reportSeen = reportRound_;
    compareInputs(k);
}

void Canvas::compareInputs(unsigned i) {
    const Node& n = nodes_[i];
    if (i > 0 && n.leaf) return;
    if (RectTransform* rt = n.rect; rt && i > 0) {
        // A layout group places its children itself: a child that changed or moved needs the
        // group's layout.
        const Node& parent = nodes_[n.parent];
        const bool grouped = parent.group && parent.groupEnabled;
        if (rt->anchorMin != n.anchorMin || rt->anchorMax != n.anchorMax || rt->pivot != n.pivot ||
            rt->anchoredPosition != n.anchoredPosition || rt->sizeDelta != n.sizeDelta ||
            !rt->written_)
            markDirty(grouped ? n.parent : i);
        else if (const unsigned long long v = Transform::VersionAt(n.versionSlot);
                 v != n.placedVersion) {
            // A layout leaves the position where it wrote it, so a transform unchanged since
            // it was found there is there still.
            if (Vec2(n.object->transform().localPosition()) != rt->lastWritten_)
                grouped ? markDirty(n.parent) : moved_.push_back(i);
            else
                nodes_[i].placedVersion = v;
        }
    }
    if (LayoutGroup* g = n.group;
        g && (g->enabled() != n.groupEnabled || g->layoutKey() != n.groupKey))
        markDirty(i);
    if (Slider* sl = n.slider) {
        if (sl->fill != n.fill) {
            rebuildAll_ = true;  // the cached fill rectangle is stale
        } else if (sl->enabled() != n.sliderEnabled || sl->value != n.sliderValue ||
                   sl->minValue != n.sliderMin || sl->maxValue != n.sliderMax) {
            markDirty(n.fillRect && !n.fillInside ? 0 : i);
        }
    }
}

void Canvas::markDirty(unsigned i) {
    dirty_.push_back(i);
}

void Canvas::replaceSubtree(unsigned i, SceneObject& o) {
    planned_ = false;
    const unsigned oldEnd = nodes_[i].end;
    const unsigned parent = nodes_[i].parent;
    scratch_.clear();
    scratchBase_ = i;
    appendNode(scratch_, o, parent);
    const int delta = static_cast<int>(scratch_.size()) - static_cast<int>(oldEnd - i);
    if (delta != 0) {
        for (unsigned k = oldEnd; k < nodes_.size(); ++k) {
            Node& n = nodes_[k];
            if (n.parent >= oldEnd) n.parent = static_cast<unsigned>(int(n.parent) + delta);
            n.end = static_cast<unsigned>(int(n.end) + delta);
        }
        for (unsigned p = parent;; p = nodes_[p].parent) {
            nodes_[p].end = static_cast<unsigned>(int(nodes_[p].end) + delta);
            if (p == 0) break;
        }
    }
    nodes_.erase(nodes_.begin() + i, nodes_.begin() + oldEnd);
    nodes_.insert(nodes_.begin() + i, scratch_.begin(), scratch_.end());
    rects_.erase(rects_.begin() + i, rects_.begin() + oldEnd);
    rects_.insert(rects_.begin() + i, scratch_.size(), Rect{});
    // A group places its children: one shown, hidden, added or removed moves its siblings.
    const Node& p = nodes_[parent];
    markDirty(p.group && p.groupEnabled ? parent : i);
    // Replaced subtrees leave their graphics behind in graphics_: start afresh now and then.
    if (graphics_.size() > 2 * nodes_.size() + 64) rebuildAll_ = true;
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

// Top-down over the nodes of one subtree (the whole canvas from 0): each widget is placed in
// its parent's rectangle, then its layout group places its children and its slider sizes its
// fill (the children come later in the pre-order, so they see both).
void Canvas::layoutRange(unsigned first) {
    ++layouts_;
    unsigned last = nodes_[first].end;
    if (first == 0) {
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
        last = static_cast<unsigned>(nodes_.size());
    }
    for (unsigned i = first; i < last; ++i) {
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

void Canvas::snapshotRange(unsigned first) {
    const unsigned last = first == 0 ? static_cast<unsigned>(nodes_.size()) : nodes_[first].end;
    for (unsigned i = first; i < last; ++i) {
        Node& n = nodes_[i];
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
    // A slider whose fill lies elsewhere wrote that fill's anchors: take them in too.
    if (first != 0)
        for (unsigned i = first; i < last; ++i)
            if (const Node& s = nodes_[i]; s.fillRect && !s.fillInside) {
                snapshotRange(0);
                return;
            }
}

void Canvas::ensureCurrent() const {
    // Nothing below the canvas changed shape since the nodes were compared: they are current.
    if (!rebuildAll_ && !nodes_.empty() && object().shapeVersion() == nodes_[0].shape) return;
    const_cast<Canvas*>(this)->LayoutIfChanged();
}

template <class F>
void Canvas::forEachDrawn(F&& f) const {
    ensureCurrent();
    if (!object().activeSelf()) return;
    clips_.resize(nodes_.size());
    for (unsigned i = 0; i < nodes_.size();) {
        const Node& n = nodes_[i];
        if (i > 0 && n.leaf) {  // inactive, or a nested canvas that draws itself
            i = n.end;
            continue;
        }
        // A scroll view clips its descendants, not itself.
        bool clipped = false;
        Rect clip{};
        if (i > 0) std::tie(clipped, clip) = clips_[n.parent];
        f(i, clipped, clip);
        if (n.scroll && n.scroll->isActiveAndEnabled()) {
            if (RectTransform* vp = n.scroll->viewportRect()) {
                Rect v = vp->screenRect();
                if (clipped) {
                    const Vec2 lo = glm::max(v.min, clip.min), hi = glm::min(v.max(), clip.max());
                    v = {lo, glm::max(hi - lo, Vec2(0))};
                }
                clipped = true;
                clip = v;
            }
        }
        clips_[i] = {clipped, clip};
        ++i;
    }
}

namespace {

// Corners of a local rectangle in world (= screen pixel) space: lower-left, upper-left,
// upper-right, lower-right.
std::array<Vec3, 4> Corners(const Transform& t, const Rect& r) {
    const Vec2 a = r.min, b = r.max();
    return {t.transformPoint({a.x, a.y, 0}), t.transformPoint({a.x, b.y, 0}),
            t.transformPoint({b.x, b.y, 0}), t.transformPoint({b.x, a.y, 0})};
}

}  // namespace

std::vector<Graphic*> Canvas::graphicsInDrawOrder() const {
    std::vector<Graphic*> out;
    forEachDrawn([&](unsigned i, bool, const Rect&) {
        const Node& n = nodes_[i];
        for (unsigned k = 0; k < n.graphicCount; ++k)
            if (Graphic* g = graphics_[n.firstGraphic + k]; g->enabled()) out.push_back(g);
    });
    return out;
}

void Canvas::buildDrawList(std::vector<UiDrawItem>& out) const {
    forEachDrawn([&](unsigned i, bool clipped, const Rect& clip) {
        const Node& n = nodes_[i];
        if (!n.rect) return;
        const Rect& r = rects_[i];
        const Transform& t = n.object->transform();
        for (unsigned k = 0; k < n.graphicCount; ++k) {
            const Graphic* g = graphics_[n.firstGraphic + k];
            if (!g->enabled() || g->color.a <= 0) continue;
            UiDrawItem item;
            auto c = Corners(t, r);
            if (const Image* img = g->asImage()) {
                item.kind = UiDrawItem::Kind::Image;
                item.sprite = img->sprite;
                if (img->sliced()) item.border = img->border;
                if (img->keepProportions && img->sprite && img->sprite->height() > 0) {
                    // Shrink the rectangle around its centre to the sprite's proportions.
                    const float ratio = float(img->sprite->width()) / float(img->sprite->height());
                    Vec2 size = r.size;
                    if (size.x / std::max(size.y, 1e-6f) > ratio)
                        size.x = size.y * ratio;
                    else
                        size.y = size.x / ratio;
                    c = Corners(t, {r.center() - size * 0.5f, size});
                }
            } else if (const Text* txt = g->asText()) {
                if (txt->text.empty()) continue;
                item.kind = UiDrawItem::Kind::Text;
                item.text = txt;
            } else {
                continue;
            }
            for (int q = 0; q < 4; ++q) item.corners[q] = Vec2(c[q]);
            item.color = g->color;
            item.pixelScale = t.lossyScale().y;
            item.clipped = clipped;
            item.clip = clip;
            out.push_back(item);
        }
    });
}

void Canvas::raycast(Vec2 screen, std::vector<RaycastResult>& hits) const {
    const size_t first = hits.size();
    int depth = 0;
    forEachDrawn([&](unsigned i, bool clipped, const Rect& clip) {
        const Node& n = nodes_[i];
        for (unsigned k = 0; k < n.graphicCount; ++k) {
            Graphic* g = graphics_[n.firstGraphic + k];
            if (!g->enabled()) continue;
            const int d = depth++;
            if (!g->raycastTarget || !n.rect) continue;
            if (clipped && !clip.contains(screen)) continue;
            const Transform& t = n.object->transform();
            const Vec3 local = t.inverseTransformPoint(Vec3(screen, t.position().z));
            if (rects_[i].contains(Vec2(local))) hits.push_back({g, d});
        }
    });
    std::reverse(hits.begin() + static_cast<std::ptrdiff_t>(first), hits.end());
}

std::vector<Canvas*> Canvas::All(Scene& scene) {
    if (UiService* ui = UiService::Of(scene.engine())) return ui->canvases();
    auto all = scene.findObjectsOfType<Canvas>();
    std::erase_if(all, [](Canvas* c) { return !c->isActiveAndEnabled(); });
    std::stable_sort(all.begin(), all.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return all;
}

Canvas& Canvas::Shared(Scene& scene, const std::string& name, int sortingOrder) {
    UiService* ui = UiService::Of(scene.engine());
    if (ui)
        if (SceneObject* o = ui->sharedCanvas(scene, name))
            if (auto* c = o->getComponent<Canvas>()) return *c;
    Canvas* found = nullptr;
    for (Transform* r : scene.roots())
        if (SceneObject& o = r->object(); o.name() == name && !o.destroyPending())
            if ((found = o.getComponent<Canvas>())) break;
    if (!found) {
        SceneObject& o = scene.createObject(name);
        found = &o.addComponent<Canvas>();
        found->sortingOrder = sortingOrder;
    }
    if (ui) ui->setSharedCanvas(name, found->object());
    return *found;
}

void ReportedSubtree::OnCreate() {
    ui_ = UiService::Of(engine());
    id_ = object().id();
}

void ReportedSubtree::changed() {
    if (ui_) ui_->report(id_, 0, hint_);
}

void ReportedSubtree::changed(const SceneObject& part) {
    if (ui_) ui_->report(id_, part.id(), hint_);
}

std::vector<RaycastResult> GraphicRaycaster::raycast(Vec2 screen) const {
    std::vector<RaycastResult> hits;
    if (!isActiveAndEnabled()) return hits;
    if (!canvas_) canvas_ = object().getComponent<Canvas>();  // until one is there
    if (canvas_) canvas_->raycast(screen, hits);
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
    canvas_ = object().getComponent<Canvas>();
    ui_ = UiService::Of(engine());
    if (ui_) ui_->join(*this);
}

void GraphicRaycaster::OnDisable() {
    if (ui_) ui_->leave(*this);
    ui_ = nullptr;
}

}  // namespace engine
