/*
 * Runs the drag hint as a small per-frame state machine. The first pass holds the fight, a later
 * one shows the overlay as soon as a board unit has a position, and a failed drop then swaps the
 * text. The two member flags are set once and not cleared here, so each step happens a single
 * time.
 */
#include "game/tutorial/drag_and_drop_monster.h"

#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/core/game_state.h"
#include "game/core/tutorial.h"
#include "game/tutorial/overlay.h"

namespace game {

namespace {
constexpr const char* kName = "DragAndDropMonster";
}  // namespace

void DragAndDropMonster::Run() {
    if (!Tutorial::isStage(Tutorial::Stage::DragAndDropMonster)) return;
    GameState& s = *state;
    if (!Tutorial::StageIsEnable) {
        Tutorial::StageIsEnable = true;
        s.FightSystems = false;
    }
    TutorialComponent& t = OverlayOf(tutorialFilter, tutorialPool, kName);
    if (!_isEnabledUI && LastBoardUnit()) {
        EnableUI(t);
        DoAnimation(t);
        _isEnabledUI = true;
    }
    // Waits for the overlay, since EnableUI sets the message text and would overwrite this one if
    // it came later.
    if (_isEnabledUI && !_textIsChanged && Tutorial::DragAndDropMonster::isTryDropSoFar()) {
        ChangeText(t);
        _textIsChanged = true;
    }
    // Does not depend on _isEnabledUI, so a drop made before the hint appeared also ends the
    // stage.
    if (Tutorial::DragAndDropMonster::isDropped()) EndStage(t);
}

std::optional<engine::Vec3> DragAndDropMonster::LastBoardUnit() {
    std::optional<engine::Vec3> last;
    for (ecs::Entity e : boardUnits) {
        const ViewComponent& v = viewPool->Get(e);
        if (v.Transform) last = v.Transform->position();
    }
    return last;
}

void DragAndDropMonster::EnableUI(TutorialComponent& t) {
    ShowOverlay(t, true);
    SetMessageText(t, "Drag and drop\nmonster\non the floor!");
}

void DragAndDropMonster::DoAnimation(TutorialComponent& t) {
    const auto unit = LastBoardUnit();
    if (!unit) return;
    const int camera = state->CameraEntity;
    if (!cameraPool->Has(camera)) ThrowNoCamera(kName, camera);
    const CameraComponent& c = cameraPool->Get(camera);
    const engine::Vec2 a = ScreenPointOf(c, *unit, kName);
    if (engine::Scene* scene = state->engine().scene())
        if (engine::SceneObject* landing = scene->find("ForLanding"))
            _dropPositiom = landing->transform().position();
    const engine::Vec2 b = ScreenPointOf(c, _dropPositiom, kName);
    const engine::Vec2 mid = (a + b) * 0.5f;
    // The order matters: this puts hand and ring at the midpoint, HandFromTo then moves the hand
    // alone to its start, and PlaceMessage comes last because it reads where both stand to keep
    // the box off them.
    PlaceHandAndFocus(t, mid);
    _sequence = HandFromTo(state->engine(), t, a, b);
    PlaceMessage(t, mid, {0.5f, 1}, {AroundPoint(t, a), AroundPoint(t, b)});
}

void DragAndDropMonster::ChangeText(TutorialComponent& t) {
    SetMessageText(t, "You try\nso far!");
}

void DragAndDropMonster::EndStage(TutorialComponent& t) {
    EndBattleStage(*state, t, _sequence);
}

}  // namespace game
