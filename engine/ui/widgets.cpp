/*
 * Implements the behaviour behind buttons, sliders and scroll views, and the JSON form of an
 * optional integer. A button resolves each content binding by script type name and then by method
 * name in the UiMethods table: once at creation to log mistakes, and again at every click to run
 * it. A scroll view measures its content in screen pixels, moves it in the parent's local units,
 * then corrects any gap. Its cues are refreshed through the UiService, which it joins while
 * enabled, and the canvas's change count tells it when to measure again.
 */
#include "engine/ui/widgets.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/content/load_context.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui.h"

namespace engine {

void FieldCodec<std::optional<int>>::Read(const Json& j, std::optional<int>& v, LoadContext& ctx) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    // A number written as 2.0 parses as floating point, so it is refused rather than converted.
    if (!j.is_number_integer()) throw ContentError(ctx.where() + ": expected an integer or null");
    v = j.get<int>();
}

Json FieldCodec<std::optional<int>>::Write(const std::optional<int>& v) {
    return v ? Json(*v) : Json(nullptr);
}

template <>
const FieldType& FieldTypeOf<std::optional<int>>() {
    static const FieldType t = CustomFieldType<std::optional<int>>();
    return t;
}

namespace {

std::string PathOf(const SceneObject& o) {
    std::string path = o.name();
    // Ancestors are prepended, so the path reads from the root down.
    for (const Transform* p = o.transform().parent(); p; p = p->parent())
        path = p->object().name() + "/" + path;
    return path;
}

Component* ScriptNamed(SceneObject& o, const std::string& typeName) {
    // With several components of the same type, the first in the object's list is taken.
    for (auto& c : o.components())
        if (c->typeName() == typeName) return c.get();
    return nullptr;
}

}  // namespace

Vec2 AnchorFraction(TextAnchor a) {
    const int i = static_cast<int>(a);
    // MiddleRight is 5: column 2, row 1, giving (1, 0.5). The clamp keeps an out-of-range value
    // from content within the rectangle.
    const int col = std::clamp(i % 3, 0, 2), row = std::clamp(i / 3, 0, 2);
    return {col * 0.5f, 1.0f - row * 0.5f};
}

RectTransform* Graphic::rectTransform() const {
    return object().getComponent<RectTransform>();
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero. A reversed one works: from 10 to 0, a value of 4 gives
    // 0.6.
    if (maxValue == minValue) return 0;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::applyFill() {
    if (!fill) return;
    RectTransform* rt = fill->rectTransform();
    if (!rt) return;
    // With no size or offset beyond the anchors, the fill spans exactly its fraction whatever its
    // pivot: 0.25 of a 200-wide parent is 50. Only x is written, so the vertical placement stays
    // as authored.
    rt->anchorMin.x = 0;
    rt->anchorMax.x = normalizedValue();
    rt->sizeDelta.x = 0;
    rt->anchoredPosition.x = 0;
}

UiMethods& UiMethods::Global() {
    static UiMethods m;
    return m;
}

const UiMethods::Call* UiMethods::find(const Component& c, const std::string& method) const {
    // typeid gives the object's dynamic type and the match is exact, so a method registered for a
    // base class is not found on a derived script.
    auto t = calls_.find(std::type_index(typeid(c)));
    if (t == calls_.end()) return nullptr;
    auto m = t->second.find(method);
    return m == t->second.end() ? nullptr : &m->second;
}

std::string UiMethods::namesFor(const Component& c) const {
    std::string out;
    auto t = calls_.find(std::type_index(typeid(c)));
    if (t == calls_.end()) return "none";
    for (auto& [name, call] : t->second) out += (out.empty() ? "" : ", ") + name;
    return out;
}

void Button::OnCreate() {
    // Each bad binding is logged and the loop goes on, so one load reports them all. Bindings stay
    // in the list either way, which is why click() looks them up again.
    for (size_t i = 0; i < onClick.size(); ++i) {
        const ButtonCall& b = onClick[i];
        const std::string where =
            "content: button '" + PathOf(object()) + "' onClick[" + std::to_string(i) + "]";
        if (!b.target) {
            engine().log().error(
                where +
                ": no target object (set \"target\" to the path of the object with the script)");
            continue;
        }
        Component* c = ScriptNamed(*b.target, b.script);
        if (!c) {
            engine().log().error(where + ": object '" + PathOf(*b.target) + "' has no component '" +
                                 b.script + "'");
            continue;
        }
        if (!UiMethods::Global().find(*c, b.method))
            engine().log().error(where + ": " + b.script + " has no UI method '" + b.method +
                                 "' (registered: " + UiMethods::Global().namesFor(*c) +
                                 "; add it with RegisterUiMethod)");
    }
}

void Button::click() {
    for (const ButtonCall& b : onClick) {
        Component* c = b.target ? ScriptNamed(*b.target, b.script) : nullptr;
        const UiMethods::Call* call = c ? UiMethods::Global().find(*c, b.method) : nullptr;
        if (!call) {
            engine().log().error("button '" + PathOf(object()) + "': click on " + b.script + "." +
                                 b.method +
                                 " has no target (see the content error logged at load)");
            continue;
        }
        scene().invoke(*c, b.method.c_str(), [&] { (*call)(*c, b.arg); });
    }
    // Copy: a listener may add or remove listeners.
    auto listeners = listeners_;
    // The copied list shares ownership, so a listener removed by an earlier one still runs in this
    // click, and one added meanwhile waits for the next.
    for (auto& fn : listeners) scene().invoke(*this, "onClick", *fn);
}

void Button::addListener(UniqueFunction<void()> fn) {
    // Empty functions are dropped here, so click() can call each entry unchecked.
    if (fn) listeners_.push_back(std::make_shared<const UniqueFunction<void()>>(std::move(fn)));
}

RectTransform* ScrollView::viewportRect() const {
    return viewport ? viewport : object().getComponent<RectTransform>();
}

Rect ScrollView::contentExtent() const {
    if (!content) return {};
    const Rect own = content->screenRect();
    Vec2 lo = own.min, hi = own.max();
    // Children laid out past the content's own edges (a row longer than its container) count,
    // with the row's padding after the last one.
    Vec2 pad(0, 0), padLow(0, 0);
    if (auto* group = content->object().getComponent<LayoutGroup>()) {
        // Padding is in the content's local units while the extent is in screen pixels: 20 at a
        // scale of 1.5 adds 30.
        const Vec3 s = content->transform().lossyScale();
        padLow = Vec2(group->padding.left * s.x, group->padding.bottom * s.y);
        pad = Vec2(group->padding.right * s.x, group->padding.top * s.y);
    }
    for (Transform* ch : content->transform().children()) {
        // An inactive child must not lengthen the scroll range.
        if (!ch->object().activeSelf()) continue;
        auto* rt = ch->object().getComponent<RectTransform>();
        if (!rt) continue;
        const Rect r = rt->screenRect();
        lo = glm::min(lo, r.min - padLow);
        hi = glm::max(hi, r.max() + pad);
    }
    return {lo, hi - lo};
}

void ScrollView::scrollBy(Vec2 screenDelta) {
    RectTransform* vp = viewportRect();
    if (!content || !vp) return;
    Transform* parent = content->transform().parent();
    const Vec3 s = parent ? parent->lossyScale() : Vec3(1);
    // A zero scale has no inverse, and the division below would give infinities.
    if (s.x == 0 || s.y == 0) return;
    const Vec2 toLocal(1.0f / s.x, 1.0f / s.y);
    Vec2 d = screenDelta;
    if (!horizontal) d.x = 0;
    if (!vertical) d.y = 0;
    content->anchoredPosition += d * toLocal;
    // Moves the Transform now, because contentExtent() below measures the new position. At a
    // parent scale of 0.5, a drag of 10 pixels moves the content 20 units.
    content->setAnchoredPosition(content->anchoredPosition);
    // Keep the content covering the viewport: no gap at either end along a scrolled axis.
    const Rect c = contentExtent(), v = vp->screenRect();
    Vec2 fix(0, 0);
    for (int axis = 0; axis < 2; ++axis) {
        if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
        if (c.size[axis] <= v.size[axis]) {
            // Shorter than the viewport: pinned to the top (vertical) or left (horizontal).
            fix[axis] = axis == 1 ? v.max()[axis] - c.max()[axis] : v.min[axis] - c.min[axis];
        } else if (c.min[axis] > v.min[axis]) {
            // Content starting at 15 in a viewport starting at 0 leaves a gap of 15, so it moves
            // by -15.
            fix[axis] = v.min[axis] - c.min[axis];
        } else if (c.max()[axis] < v.max()[axis]) {
            fix[axis] = v.max()[axis] - c.max()[axis];
        }
    }
    if (fix != Vec2(0, 0)) content->setAnchoredPosition(content->anchoredPosition + fix * toLocal);
}

bool ScrollView::updateCues() {
    RectTransform* vp = viewportRect();
    if ((!startCue && !endCue) || !content || !vp) return false;
    const Rect c = contentExtent(), v = vp->screenRect();
    // Half a pixel of slack: a row that just fits shows no cue.
    bool before = false, after = false;
    if (horizontal) {
        before = before || c.min.x < v.min.x - 0.5f;
        after = after || c.max().x > v.max().x + 0.5f;
    }
    if (vertical) {
        before = before || c.max().y > v.max().y + 0.5f;
        after = after || c.min.y < v.min.y - 0.5f;
    }
    bool changed = false;
    // The active state is set only where it differs, so an unchanged cue neither runs scripts nor
    // asks for another layout.
    for (auto [cue, shown] : {std::pair{startCue, before}, std::pair{endCue, after}})
        if (cue && cue->activeSelf() != shown) {
            cue->setActive(shown);
            changed = true;
        }
    return changed;
}

bool ScrollView::refreshCues() {
    // Re-parented under another canvas since it was enabled: find it again.
    if (canvas_ && !transform().isChildOf(canvas_->transform())) canvas_ = nullptr;
    if (!canvas_) {
        canvas_ = object().getComponentInParent<Canvas>();
        cuesStale_ = true;
    }
    const unsigned changes = canvas_ ? canvas_->changeCount() : 0;
    // Without a canvas there is no count to compare, so the cues are checked on every call.
    if (!cuesStale_ && canvas_ && changes == seenChanges_) return false;
    cuesStale_ = false;
    // The count was read before updateCues(), so changes that showing a cue makes to the canvas
    // are noticed at the next call.
    seenChanges_ = changes;
    return updateCues();
}

void ScrollView::OnEnable() {
    canvas_ = object().getComponentInParent<Canvas>();
    cuesStale_ = true;
    ui_ = UiService::Of(engine());
    if (ui_) ui_->join(*this);
}

void ScrollView::OnDisable() {
    // The service holds a plain pointer and calls through it every frame, so the view must leave
    // when disabled.
    if (ui_) ui_->leave(*this);
    ui_ = nullptr;
}

}  // namespace engine
