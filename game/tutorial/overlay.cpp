#include "game/tutorial/overlay.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "engine/runtime/engine.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "game/core/components.h"
#include "game/core/game_state.h"
#include "game/core/ui_nodes.h"
#include "game/tutorial/tutorial.h"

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
    SetAt(Part(t.Focus, "Focus"), point);
}

void PlaceMessage(TutorialComponent& t, engine::Vec2 point, engine::Vec2 pivot,
                  std::initializer_list<engine::Vec2> keepClear) {
    engine::Transform& message = Part(t.Message, "Message");
    engine::RectTransform& box =
        t.MessageRectTransform ? *t.MessageRectTransform : RectOf(message, "Message");
    box.pivot = pivot;
    const engine::Vec2 size = box.screenRect().size;

    engine::Transform& focus = Part(t.Focus, "Focus");
    auto* ringRect = focus.object().getComponent<engine::RectTransform>();
    const float radius = ringRect ? ringRect->screenRect().size.x * 0.5f : 0.0f;
    const engine::Vec2 centre(focus.position());

    // Back on screen: the panel spans the canvas, and its scale is the canvas's.
    engine::Rect screen{};
    float margin = 0.0f;
    bool bounded = false;
    if (t.Panel) {
        if (auto* panel = t.Panel->object().getComponent<engine::RectTransform>()) {
            screen = panel->screenRect();
            margin = kEdgeMargin * t.Panel->lossyScale().x;
            bounded = true;
        }
    }
    auto onScreen = [&](engine::Vec2 p) {
        if (!bounded) return p;
        engine::Vec2 lo = p - pivot * size;
        const engine::Vec2 minLo = screen.min + engine::Vec2(margin);
        const engine::Vec2 maxLo = screen.max() - size - engine::Vec2(margin);
        lo.x = maxLo.x >= minLo.x ? std::clamp(lo.x, minLo.x, maxLo.x)
                                  : screen.center().x - size.x * 0.5f;
        lo.y = maxLo.y >= minLo.y ? std::clamp(lo.y, minLo.y, maxLo.y)
                                  : screen.center().y - size.y * 0.5f;
        return lo + pivot * size;
    };
    // How far the box reaches into the ring (0: clear of it).
    auto intoRing = [&](engine::Vec2 p) {
        const engine::Vec2 lo = p - pivot * size;
        const engine::Vec2 nearest = glm::clamp(centre, lo, lo + size);
        return std::max(0.0f, radius - glm::length(nearest - centre));
    };

    // How much of the box lies on the points the hand shows (a monster to take, where to drop
    // it): each point is kept clear by half the ring's radius.
    auto onPoints = [&](engine::Vec2 p) {
        const engine::Vec2 lo = p - pivot * size;
        float cover = 0.0f;
        for (const engine::Vec2& q : keepClear) {
            const engine::Vec2 nearest = glm::clamp(q, lo, lo + size);
            cover += std::max(0.0f, radius * 0.5f - glm::length(nearest - q));
        }
        return cover;
    };

    // Out of the focus ring on the side the pivot leaves free (below for a top pivot, above for
    // a bottom pivot, right of a left pivot, ...). When the screen edge pushes it back onto the
    // ring (a target near an edge), or it lies on a point the hand shows, the ring's other side,
    // then beside the ring, whichever is first clear of both.
    const int axis = (pivot.y <= 0.0f || pivot.y >= 1.0f) ? 1 : 0;
    const float side = axis == 1 ? (pivot.y <= 0.0f ? 1.0f : -1.0f)
                                 : (pivot.x <= 0.0f   ? 1.0f
                                    : pivot.x >= 1.0f ? -1.0f
                                                      : 0.0f);
    engine::Vec2 best = onScreen(point);
    if (side != 0.0f && radius > 0.0f) {
        engine::Vec2 pushed = point, flipped = point;
        // The pivot edge on the ring's edge, on either side.
        pushed[axis] = centre[axis] + side * radius;
        const float far =
            side > 0.0f ? pivot[axis] * size[axis] : (1.0f - pivot[axis]) * size[axis];
        flipped[axis] = centre[axis] - side * (radius + size[axis]) + side * far;
        if (std::max(0.0f, radius - glm::length(point - centre)) <= 0.0f) pushed = point;
        // Beside the ring, level with it, on the other axis.
        const int across = 1 - axis;
        engine::Vec2 lo;
        lo[axis] = centre[axis] - size[axis] * 0.5f;
        lo[across] = centre[across] + radius;
        const engine::Vec2 besideHigh = lo + pivot * size;
        lo[across] = centre[across] - radius - size[across];
        const engine::Vec2 besideLow = lo + pivot * size;

        float bestCost = -1.0f;
        for (const engine::Vec2& candidate : {pushed, flipped, besideHigh, besideLow}) {
            const engine::Vec2 p = onScreen(candidate);
            const float cost = intoRing(p) + onPoints(p);
            if (bestCost < 0.0f || cost < bestCost) {
                best = p;
                bestCost = cost;
            }
            if (cost <= 0.0f) break;
        }
    }
    SetAt(message, best);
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
