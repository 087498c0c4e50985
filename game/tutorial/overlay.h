#pragma once
// What the five stage presenters share: showing and hiding the tutorial overlay (the hand, the
// focus ring and the message box of the interface entity's TutorialComponent), placing it in
// screen pixels, and the hand's looping sequence.
//
// Placement keeps the overlay off what the stage points at. A widget to touch gets the focus
// ring drawn around all of it and the hand beside it, fingertip at its edge: below it where the
// screen has room (the finger points up), else to its right, its left or above it, wherever the
// hand lies on screen and off what the stage keeps clear. The message box goes where its stage
// anchors it (by its pivot corner or edge, out of the ring on the pivot's free side) unless that
// covers the ring, the hand, the target or what the stage keeps clear: then the nearest place
// that covers none of them, always inside the screen and at least the art direction's 60
// reference pixels from every edge.
#include <initializer_list>

#include "engine/core/math.h"
#include "engine/tween/tweens.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class Engine;
class Transform;
}  // namespace engine

namespace game {

class GameState;
struct TutorialComponent;
struct InterfaceComponent;
struct CameraComponent;

// The overlay of the scene: the TutorialComponent of the first entity of `filter` (there is one,
// on the interface entity). Throws naming `presenter` when InitInterface has not made it.
template <class Filter, class Pool>
TutorialComponent& OverlayOf(Filter& filter, Pool& pool, const char* presenter);
[[noreturn]] void ThrowNoOverlay(const char* presenter);
// The InterfaceComponent of GameState.InterfaceEntity; throws naming `presenter` without one.
template <class Pool>
InterfaceComponent& InterfaceFrom(Pool& pool, int interfaceEntity, const char* presenter);
[[noreturn]] void ThrowNoInterface(const char* presenter, int interfaceEntity);
// GameState.CameraEntity has no CameraComponent (InitCamera makes it in a battle scene).
[[noreturn]] void ThrowNoCamera(const char* presenter, int cameraEntity);

// Shows or hides the hand, the focus ring and the message box together. Throws naming the
// field when the overlay lacks one of them.
void ShowOverlay(TutorialComponent& t, bool shown);
// The message box's text ("\n" breaks lines).
void SetMessageText(TutorialComponent& t, const char* text);
// Hand and focus ring at `point` (screen pixels), the ring at its own size: the battle stages'
// hand paths between monsters.
void PlaceHandAndFocus(TutorialComponent& t, engine::Vec2 point);
// The focus ring alone at `point`, at its own size.
void PlaceFocus(TutorialComponent& t, engine::Vec2 point);
// Points at the widget whose screen rectangle is `target`: the ring around it, the hand's
// fingertip at its edge, the hand off `keepClear` where the screen allows (see above).
void PointAt(TutorialComponent& t, const engine::Rect& target,
             std::initializer_list<engine::Rect> keepClear = {});
// The message box at `point` with its pivot at `pivot`, clear of the ring, of the hand where it
// stands and of `keepClear`, and on screen (see above).
void PlaceMessage(TutorialComponent& t, engine::Vec2 point, engine::Vec2 pivot,
                  std::initializer_list<engine::Rect> keepClear = {});
// A square around a screen point the hand shows (a monster to take, where to drop it), kept clear
// of the message: half the ring's size.
engine::Rect AroundPoint(const TutorialComponent& t, engine::Vec2 point);
// What a widget covers on screen: its rectangle and those of its shown children. A node with
// none is a point at its position.
engine::Rect ScreenRectOf(const engine::Transform& node);
// A world position as a screen point through the camera entity's camera. Throws naming
// `presenter` when the component lacks its camera.
engine::Vec2 ScreenPointOf(const CameraComponent& camera, const engine::Vec3& world,
                           const char* presenter);
// The screen position of a widget or interface node.
engine::Vec2 ScreenPointOf(const engine::Transform& node);

// A hand pulse: scaling to `scale` in `seconds` and back, forever, linear.
engine::Sequence PulseHand(engine::Engine& engine, TutorialComponent& t, float scale,
                           float seconds);
// The hand's path from `a` to `b` and back, forever from the start: a move of 1.5 s, a press
// (scale 0.8 in 0.5 s, back to 1 in 0.5 s) at each end.
engine::Sequence HandFromTo(engine::Engine& engine, TutorialComponent& t, engine::Vec2 a,
                            engine::Vec2 b);
// Kills the hand's sequence where it is (no completion) and gives the hand its scale 1 back.
void StopHand(engine::Engine& engine, TutorialComponent& t, engine::Sequence& sequence);

// The end of a first-battle stage: the overlay hidden, the hand stopped, the fight let go, the
// stage no longer showing and the next one current (not saved: the victory writes it).
void EndBattleStage(GameState& state, TutorialComponent& t, engine::Sequence& sequence);

template <class Filter, class Pool>
TutorialComponent& OverlayOf(Filter& filter, Pool& pool, const char* presenter) {
    const auto e = filter->First();
    if (e < 0) ThrowNoOverlay(presenter);
    return pool->Get(e);
}

template <class Pool>
InterfaceComponent& InterfaceFrom(Pool& pool, int interfaceEntity, const char* presenter) {
    if (!pool->Has(interfaceEntity)) ThrowNoInterface(presenter, interfaceEntity);
    return pool->Get(interfaceEntity);
}

}  // namespace game
