#include "engine/ui/widgets.h"

#include <algorithm>

#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {

std::string PathOf(const SceneObject& o) {
    std::string path = o.name();
    for (const Transform* p = o.transform().parent(); p; p = p->parent())
        path = p->object().name() + "/" + path;
    return path;
}

Component* ScriptNamed(SceneObject& o, const std::string& typeName) {
    for (auto& c : o.components())
        if (c->typeName() == typeName) return c.get();
    return nullptr;
}

}  // namespace

Vec2 AnchorFraction(TextAnchor a) {
    const int i = static_cast<int>(a);
    const int col = std::clamp(i % 3, 0, 2), row = std::clamp(i / 3, 0, 2);
    return {col * 0.5f, 1.0f - row * 0.5f};
}

RectTransform* Graphic::rectTransform() const {
    return object().getComponent<RectTransform>();
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::applyFill() {
    if (!fill) return;
    RectTransform* rt = fill->rectTransform();
    if (!rt) return;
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
    for (auto& fn : listeners) scene().invoke(*this, "onClick", fn);
}

RectTransform* ScrollView::viewportRect() const {
    return viewport ? viewport : object().getComponent<RectTransform>();
}

void ScrollView::scrollBy(Vec2 screenDelta) {
    RectTransform* vp = viewportRect();
    if (!content || !vp) return;
    Transform* parent = content->transform().parent();
    const Vec3 s = parent ? parent->lossyScale() : Vec3(1);
    if (s.x == 0 || s.y == 0) return;
    const Vec2 toLocal(1.0f / s.x, 1.0f / s.y);
    Vec2 d = screenDelta;
    if (!horizontal) d.x = 0;
    if (!vertical) d.y = 0;
    content->anchoredPosition += d * toLocal;
    content->setAnchoredPosition(content->anchoredPosition);
    // Keep the content covering the viewport: no gap at either end along a scrolled axis.
    const Rect c = content->screenRect(), v = vp->screenRect();
    Vec2 fix(0, 0);
    for (int axis = 0; axis < 2; ++axis) {
        if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
        if (c.size[axis] <= v.size[axis]) {
            // Shorter than the viewport: pinned to the top (vertical) or left (horizontal).
            fix[axis] = axis == 1 ? v.max()[axis] - c.max()[axis] : v.min[axis] - c.min[axis];
        } else if (c.min[axis] > v.min[axis]) {
            fix[axis] = v.min[axis] - c.min[axis];
        } else if (c.max()[axis] < v.max()[axis]) {
            fix[axis] = v.max()[axis] - c.max()[axis];
        }
    }
    if (fix != Vec2(0, 0)) content->setAnchoredPosition(content->anchoredPosition + fix * toLocal);
}

}  // namespace engine
