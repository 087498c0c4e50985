#include "game/tutorial/overlay.h"

#include <fmt/core.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/runtime/engine.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "game/core/components.h"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"
#include "game/core/tutorial.h"
#include "game/core/ui_nodes.h"
#include "game/tutorial/components.h"

namespace game {

namespace {

// Nothing important this close to a screen edge, in reference pixels.
constexpr float kEdgeMargin = 60.0f;

engine::Transform& Part(engine::Transform* node, const char* field) {
    if (!node)
        throw std::runtime_error(fmt::format(
            "tutorial overlay: TutorialComponent.{} is not set; the interface's TutorialPanel "
            "needs a {} below it (InitInterface finds it)",
            field,
            std::string_view(field) == "Hand"    ? "TutorialHandMB"
            : std::string_view(field) == "Focus" ? "TutorialFocusMB"
                                                 : "TutorialMessageMB"));
    return *node;
}

engine::RectTransform& RectOf(engine::Transform& node, const char* field) {
    auto* rt = node.object().getComponent<engine::RectTransform>();
    if (!rt)
        throw std::runtime_error(
            fmt::format("tutorial overlay: the {} object '{}' has no RectTransform; give it one "
                        "in the interface template",
                        field, node.object().name()));
    return *rt;
}

void SetAt(engine::Transform& node, engine::Vec2 p) {
    node.setPosition({p.x, p.y, node.position().z});
}

}  // namespace

void ThrowNoOverlay(const char* presenter) {
    throw std::runtime_error(fmt::format(
        "{}: no entity carries a TutorialComponent; the interface set-up (InitInterface) adds it "
        "to the interface entity before the tutorial runs",
        presenter));
}

void ThrowNoInterface(const char* presenter, int interfaceEntity) {
    throw std::runtime_error(fmt::format(
        "{}: GameState.InterfaceEntity ({}) has no InterfaceComponent; the interface set-up "
        "(InitInterface) must run first",
        presenter, interfaceEntity));
}

void ThrowNoCamera(const char* presenter, int cameraEntity) {
    throw std::runtime_error(fmt::format(
        "{}: GameState.CameraEntity ({}) has no CameraComponent; the battle set-up (InitCamera) "
        "makes it from the object tagged \"MainCamera\"",
        presenter, cameraEntity));
}

void ShowOverlay(TutorialComponent& t, bool shown) {
    Part(t.Hand, "Hand").object().setActive(shown);
    Part(t.Focus, "Focus").object().setActive(shown);
    Part(t.Message, "Message").object().setActive(shown);
}

void SetMessageText(TutorialComponent& t, const char* text) {
    if (!t.MessageText)
        throw std::runtime_error(
            "tutorial overlay: TutorialComponent.MessageText is not set; the tutorial message "
            "object needs a Text (InitInterface finds it)");
    t.MessageText->text = text;
}

void PlaceHandAndFocus(TutorialComponent& t, engine::Vec2 point) {
    SetAt(Part(t.Hand, "Hand"), point);
    PlaceFocus(t, point);
}

void PlaceFocus(TutorialComponent& t, engine::Vec2 point) {
    engine::Transform& focus = Part(t.Focus, "Focus");
    focus.setLocalScale({1, 1, 1});
    SetAt(focus, point);
}

namespace {

// Rectangles that meet along an edge touch, they do not overlap: less than this, in pixels, is
// the rounding of their sums.
constexpr float kTouching = 0.01f;

// How much of `a` lies on `b`, in square pixels.
float Overlap(const engine::Rect& a, const engine::Rect& b) {
    const engine::Vec2 lo = glm::max(a.min, b.min);
    const engine::Vec2 hi = glm::min(a.max(), b.max());
    const float w = hi.x - lo.x, h = hi.y - lo.y;
    return w > kTouching && h > kTouching ? w * h : 0.0f;
}

// How much of `r` lies outside `screen`, in square pixels.
float OffScreen(const engine::Rect& r, const engine::Rect& screen) {
    const engine::Vec2 lo = glm::max(r.min, screen.min);
    const engine::Vec2 hi = glm::min(r.max(), screen.max());
    const engine::Vec2 in = glm::max(hi - lo, engine::Vec2(0));
    const engine::Vec2 out = glm::max(r.size - in - engine::Vec2(kTouching), engine::Vec2(0));
    // The strips outside, each way, and their corner.
    return out.x * in.y + out.y * in.x + out.x * out.y;
}

engine::Rect Moved(const engine::Rect& r, engine::Vec2 by) {
    return {r.min + by, r.size};
}

// The panel spanning the canvas: the screen, and the scale of reference pixels on it. Without
// one (a test's bare overlay) nothing is kept on screen.
struct Screen {
    engine::Rect rect{};
    float scale = 1.0f;
    bool bounded = false;
};

Screen ScreenOf(const TutorialComponent& t) {
    Screen s;
    if (t.Panel)
        if (auto* panel = t.Panel->object().getComponent<engine::RectTransform>()) {
            s.rect = panel->screenRect();
            s.scale = t.Panel->lossyScale().x;
            s.bounded = true;
        }
    return s;
}

// The rectangle a node covers on screen, relative to its position, at its local scale 1 (the
// hand pulses; its place is worked out at rest).
engine::Rect ExtentAtRest(engine::Transform& node) {
    auto* rt = node.object().getComponent<engine::RectTransform>();
    if (!rt) return {};  // a bare point
    const engine::Rect r = rt->screenRect();
    const engine::Vec2 pos(node.position());
    const engine::Vec3 scale = node.localScale();
    const engine::Vec2 s(scale.x != 0.0f ? scale.x : 1.0f, scale.y != 0.0f ? scale.y : 1.0f);
    return {(r.min - pos) / s, r.size / s};
}

// A little room between the ring and what it rings, in reference pixels.
constexpr float kRingPadding = 12.0f;
// The focus sprite's hole across, as a fraction of the sprite's size.
constexpr float kRingHole = 0.75f;

}  // namespace

void PointAt(TutorialComponent& t, const engine::Rect& target,
             std::initializer_list<engine::Rect> keepClear) {
    const Screen screen = ScreenOf(t);

    // The ring, stretched to an ellipse whose hole passes a little outside the target's corners
    // (the target's proportions scaled by the square root of two).
    engine::Transform& focus = Part(t.Focus, "Focus");
    focus.setLocalScale({1, 1, 1});
    auto* ringRect = focus.object().getComponent<engine::RectTransform>();
    const engine::Vec2 ring = ringRect ? ringRect->screenRect().size : engine::Vec2(0);
    if (ring.x > 0.0f && ring.y > 0.0f) {
        const engine::Vec2 around =
            (target.size * 1.41421356f + engine::Vec2(2.0f * kRingPadding * screen.scale)) /
            kRingHole;
        focus.setLocalScale({around.x / ring.x, around.y / ring.y, 1});
    }
    SetAt(focus, target.center());

    // The hand's fingertip is its position; its picture lies around it as `extent`.
    engine::Transform& hand = Part(t.Hand, "Hand");
    const engine::Rect extent = ExtentAtRest(hand);
    const engine::Vec2 lo = extent.min, hi = extent.max();
    const engine::Vec2 c = target.center();
    // Beside the target, the picture's middle level with the target's.
    const float besideY = c.y - (lo.y + hi.y) * 0.5f;
    const engine::Vec2 candidates[] = {
        {c.x, target.min.y - hi.y},          // below, pointing up at it
        {target.max().x - lo.x, besideY},    // to its right
        {target.min.x - hi.x, besideY},      // to its left
        {c.x, target.max().y - lo.y},        // above
    };
    engine::Vec2 best = candidates[0];
    float bestCost = std::numeric_limits<float>::max();
    for (size_t i = 0; i < std::size(candidates); ++i) {
        const engine::Rect r = Moved(extent, candidates[i]);
        float cost = 1e4f * Overlap(r, target) + static_cast<float>(i);
        if (screen.bounded) cost += 1e4f * OffScreen(r, screen.rect);
        for (const engine::Rect& k : keepClear) cost += Overlap(r, k);
        if (cost < bestCost) {
            best = candidates[i];
            bestCost = cost;
        }
    }
    SetAt(hand, best);
}

engine::Rect AroundPoint(const TutorialComponent& t, engine::Vec2 point) {
    float side = 0.0f;
    if (t.Focus)
        if (auto* ring = t.Focus->object().getComponent<engine::RectTransform>())
            side = ring->screenRect().size.x * 0.5f;
    return {point - engine::Vec2(side * 0.5f), engine::Vec2(side)};
}

namespace {

// Grows `into` by the screen rectangles of `node` and of its shown children, all the way down
// (a card's cost badge stands out past its frame).
void AddShownRects(const engine::Transform& node, std::optional<engine::Rect>& into) {
    if (!node.object().activeSelf()) return;
    if (auto* rt = node.object().getComponent<engine::RectTransform>()) {
        const engine::Rect r = rt->screenRect();
        if (r.size.x > 0.0f && r.size.y > 0.0f) {
            if (!into) {
                into = r;
            } else {
                const engine::Vec2 lo = glm::min(into->min, r.min);
                into = engine::Rect{lo, glm::max(into->max(), r.max()) - lo};
            }
        }
    }
    for (const engine::Transform* child : node.children()) AddShownRects(*child, into);
}

}  // namespace

engine::Rect ScreenRectOf(const engine::Transform& node) {
    std::optional<engine::Rect> r;
    AddShownRects(node, r);
    return r ? *r : engine::Rect{engine::Vec2(node.position()), engine::Vec2(0)};
}

void PlaceMessage(TutorialComponent& t, engine::Vec2 point, engine::Vec2 pivot,
                  std::initializer_list<engine::Rect> keepClear) {
    engine::Transform& message = Part(t.Message, "Message");
    engine::RectTransform& box =
        t.MessageRectTransform ? *t.MessageRectTransform : RectOf(message, "Message");
    box.pivot = pivot;
    const engine::Vec2 size = box.screenRect().size;

    // What the box must not cover: the ring (its bounds), the hand where it stands, and the
    // stage's own.
    std::vector<engine::Rect> clear(keepClear);
    engine::Transform& focus = Part(t.Focus, "Focus");
    engine::Rect ring{engine::Vec2(focus.position()), engine::Vec2(0)};
    if (auto* r = focus.object().getComponent<engine::RectTransform>()) ring = r->screenRect();
    clear.push_back(ring);
    if (auto* hand = Part(t.Hand, "Hand").object().getComponent<engine::RectTransform>())
        clear.push_back(hand->screenRect());

    const Screen screen = ScreenOf(t);
    const float margin = kEdgeMargin * screen.scale;
    // The box's lower-left corner range that keeps it on screen.
    const engine::Vec2 minLo = screen.rect.min + engine::Vec2(margin);
    const engine::Vec2 maxLo = screen.rect.max() - size - engine::Vec2(margin);
    auto onScreen = [&](engine::Vec2 lo) {
        if (!screen.bounded) return lo;
        lo.x = maxLo.x >= minLo.x ? std::clamp(lo.x, minLo.x, maxLo.x)
                                  : screen.rect.center().x - size.x * 0.5f;
        lo.y = maxLo.y >= minLo.y ? std::clamp(lo.y, minLo.y, maxLo.y)
                                  : screen.rect.center().y - size.y * 0.5f;
        return lo;
    };
    auto covered = [&](engine::Vec2 lo) {
        float area = 0.0f;
        for (const engine::Rect& r : clear) area += Overlap({lo, size}, r);
        return area;
    };

    // Where the stage anchors it: the pivot at the point, pushed out of the ring on the side
    // the pivot leaves free (below for a top pivot, above for a bottom pivot, right of a left
    // pivot, ...).
    engine::Vec2 anchored = point;
    const engine::Vec2 half = ring.size * 0.5f;
    const engine::Vec2 centre = ring.center();
    if (pivot.y <= 0.0f)
        anchored.y = std::max(anchored.y, centre.y + half.y);
    else if (pivot.y >= 1.0f)
        anchored.y = std::min(anchored.y, centre.y - half.y);
    else if (pivot.x <= 0.0f)
        anchored.x = std::max(anchored.x, centre.x + half.x);
    else if (pivot.x >= 1.0f)
        anchored.x = std::min(anchored.x, centre.x - half.x);
    const engine::Vec2 wanted = onScreen(anchored - pivot * size);

    engine::Vec2 best = wanted;
    float bestCovered = covered(wanted);
    if (bestCovered > 0.0f && screen.bounded && maxLo.x >= minLo.x && maxLo.y >= minLo.y) {
        // The nearest place that covers least, searched over the screen in steps of a few
        // reference pixels (once per hint shown).
        const float step = std::max(1.0f, 8.0f * screen.scale);
        float bestDistance = 0.0f;
        for (float y = minLo.y; y <= maxLo.y + step * 0.5f; y += step)
            for (float x = minLo.x; x <= maxLo.x + step * 0.5f; x += step) {
                const engine::Vec2 lo(std::min(x, maxLo.x), std::min(y, maxLo.y));
                const float c = covered(lo);
                const float d = glm::length(lo - wanted);
                if (c < bestCovered || (c == bestCovered && d < bestDistance)) {
                    best = lo;
                    bestCovered = c;
                    bestDistance = d;
                }
            }
    }
    SetAt(message, best + pivot * size);
}

engine::Vec2 ScreenPointOf(const CameraComponent& camera, const engine::Vec3& world,
                           const char* presenter) {
    if (!camera.Camera)
        throw std::runtime_error(fmt::format(
            "{}: the camera entity's CameraComponent has no Camera; InitCamera fills it from the "
            "object tagged \"MainCamera\"",
            presenter));
    const engine::Vec3 s = camera.Camera->worldToScreenPoint(world);
    return {s.x, s.y};
}

engine::Vec2 ScreenPointOf(const engine::Transform& node) {
    const engine::Vec3 p = node.position();
    return {p.x, p.y};
}

engine::Sequence PulseHand(engine::Engine& engine, TutorialComponent& t, float scale,
                           float seconds) {
    engine::Tweens& tw = TweensOf(engine);
    engine::Sequence s = tw.sequence();
    s.append(tw.scale(Part(t.Hand, "Hand").object(), scale, seconds).ease(engine::Ease::Linear))
        .loops(-1, engine::LoopType::Yoyo);
    return s;
}

engine::Sequence HandFromTo(engine::Engine& engine, TutorialComponent& t, engine::Vec2 a,
                            engine::Vec2 b) {
    engine::Tweens& tw = TweensOf(engine);
    engine::SceneObject& hand = Part(t.Hand, "Hand").object();
    const float z = hand.transform().position().z;
    SetAt(hand.transform(), a);
    engine::Sequence s = tw.sequence();
    s.append(tw.move(hand, {b.x, b.y, z}, 1.5f))
        .append(tw.scale(hand, 0.8f, 0.5f))
        .append(tw.scale(hand, 1.0f, 0.5f))
        .append(tw.move(hand, {a.x, a.y, z}, 1.5f))
        .append(tw.scale(hand, 0.8f, 0.5f))
        .append(tw.scale(hand, 1.0f, 0.5f))
        .loops(-1, engine::LoopType::Restart);
    return s;
}

void StopHand(engine::Engine& engine, TutorialComponent& t, engine::Sequence& sequence) {
    TweensOf(engine).kill(sequence);
    sequence = engine::Sequence();
    Part(t.Hand, "Hand").setLocalScale({1, 1, 1});
}

void EndBattleStage(GameState& state, TutorialComponent& t, engine::Sequence& sequence) {
    ShowOverlay(t, false);
    StopHand(state.engine(), t, sequence);
    state.FightSystems = true;
    Tutorial::StageIsEnable = false;
    Tutorial::SetNextStage(state, false);
}

}  // namespace game
