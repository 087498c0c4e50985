#include "game/tutorial/open_collection.h"

#include "engine/scene/transform.h"
#include "game/core/game_state.h"
#include "game/core/tutorial.h"
#include "game/core/ui_nodes.h"
#include "game/tutorial/overlay.h"

namespace game {

namespace {
constexpr const char* kName = "OpenCollection";
}  // namespace

void OpenCollection::Run() {
    if (!Tutorial::isStage(Tutorial::Stage::OpenCollection)) return;
    if (!state->HubSystems) return;
    // The hub is showing: there is no fight to hold back.
    Tutorial::StageIsEnable = true;
    TutorialComponent& t = OverlayOf(tutorialFilter, tutorialPool, kName);
    if (!_isEnabledUI) {
        EnableUI(t);
        DoAnimation(t);
        _isEnabledUI = true;
    }
    if (Tutorial::OpenCollection::isOpened()) EndStage(t);
}

void OpenCollection::EnableUI(TutorialComponent& t) {
    InterfaceComponent& ui = InterfaceFrom(interfacePool, state->InterfaceEntity, kName);
    const engine::Transform& node = ChildOf(ui.MenuHolder, 1, "InterfaceComponent.MenuHolder");
    const engine::Rect button = ScreenRectOf(node);
    ShowOverlay(t, true);
    SetMessageText(t, "Open your\ncollection!");
    PointAt(t, button);
    // On a phone's screen the box finds room over the play button, which waits for this stage.
    PlaceMessage(t, ScreenPointOf(node), {1, 1}, {button});
}

void OpenCollection::DoAnimation(TutorialComponent& t) {
    _sequence = PulseHand(state->engine(), t, 0.8f, 0.5f);
}

void OpenCollection::EndStage(TutorialComponent& t) {
    ShowOverlay(t, false);
    StopHand(state->engine(), t, _sequence);
    Tutorial::StageIsEnable = false;
    Tutorial::SetNextStage(*state, false);
}

}  // namespace game
