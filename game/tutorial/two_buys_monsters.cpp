/*
 * Moves the stage forward through a row of gates in Run, which returns early until the stage is
 * current, the fight has been switched on and the camera is on the board. After that it shows the
 * overlay, changes the text and ends the stage as the spawn count in Tutorial::TwoBuysMonsters
 * grows. Two flags keep the overlay and text steps from running twice.
 */
#include "game/tutorial/two_buys_monsters.h"

#include "engine/scene/transform.h"
#include "game/core/game_state.h"
#include "game/core/tutorial.h"
#include "game/core/ui_nodes.h"
#include "game/tutorial/overlay.h"

namespace game {

namespace {
constexpr const char* kName = "TwoBuysMonsters";
}  // namespace

// With a maximum of 2 this holds at 1 alone: at 0 nothing is bought, and at 2 the stage ends
// instead.
bool TwoBuysMonsters::MonsterIsSpawningButNotAll() {
    const int n = Tutorial::TwoBuysMonsters::GetSpawnsValue();
    return n > 0 && n < Tutorial::TwoBuysMonsters::GetMaxSpawnsValue();
}

bool TwoBuysMonsters::AllMonstersIsSpawning() {
    return Tutorial::TwoBuysMonsters::GetSpawnsValue() >=
           Tutorial::TwoBuysMonsters::GetMaxSpawnsValue();
}

void TwoBuysMonsters::Run() {
    if (!Tutorial::isStage(Tutorial::Stage::TwoBuysMonsters)) return;
    GameState& s = *state;
    // The stage waits for the fight's first switch-on; from then on it holds the fight itself.
    if (!s.FightSystems && !Tutorial::StageIsEnable) return;
    // Claims the fight once. FightSystems is false afterwards, so StageIsEnable is what lets later
    // calls past the check above.
    if (!Tutorial::StageIsEnable) {
        Tutorial::StageIsEnable = true;
        s.FightSystems = false;
    }
    if (!CameraIsOnBoard()) return;

    TutorialComponent& t = OverlayOf(tutorialFilter, tutorialPool, kName);
    if (!_isEnabledUI) {
        EnableUI(t);
        DoAnimation(t);
        _isEnabledUI = true;
    }
    if (!_textIsChanged && MonsterIsSpawningButNotAll()) {
        ChangeText(t);
        _textIsChanged = true;
    }
    if (AllMonstersIsSpawning()) EndStage(t);
}

bool TwoBuysMonsters::CameraIsOnBoard() {
    const int camera = state->CameraEntity;
    return camera >= 0 && cameraPool->Has(camera) && cameraPool->Get(camera).isOnBoard;
}

void TwoBuysMonsters::EnableUI(TutorialComponent& t) {
    InterfaceComponent& ui = InterfaceFrom(interfacePool, state->InterfaceEntity, kName);
    const engine::Transform& node = ChildOf(ui.HolderCards, 0, "InterfaceComponent.HolderCards");
    const engine::Rect card = ScreenRectOf(node);
    ShowOverlay(t, true);
    // The hand and ring go first, because the message is then placed clear of where they stand.
    PointAt(t, card);
    PlaceMessage(t, ScreenPointOf(node), {1, 0}, {card});
    SetMessageText(t, "Buy Monster!");
}

void TwoBuysMonsters::DoAnimation(TutorialComponent& t) {
    _sequence = PulseHand(state->engine(), t, 0.8f, 0.5f);
}

void TwoBuysMonsters::ChangeText(TutorialComponent& t) {
    SetMessageText(t, "And another one");
}

void TwoBuysMonsters::EndStage(TutorialComponent& t) {
    EndBattleStage(*state, t, _sequence);
}

}  // namespace game
