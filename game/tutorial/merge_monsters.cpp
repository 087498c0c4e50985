/*
 * Holds the fight and shows the merge hint once two board units stand at different places, then
 * hands over when the merge is reported. Nothing happens until the battle's PreparedSystems flag
 * is set. MergePair is both the test for showing the hint and the source of the hand's two end
 * points.
 */
#include "game/tutorial/merge_monsters.h"

#include "engine/scene/transform.h"
#include "game/core/game_state.h"
#include "game/core/tutorial.h"
#include "game/tutorial/overlay.h"

namespace game {

namespace {
constexpr const char* kName = "MergeMonsters";
}  // namespace

void MergeMonsters::Run() {
    if (!Tutorial::isStage(Tutorial::Stage::MergeMonsters)) return;
    GameState& s = *state;
    if (!s.PreparedSystems) return;
    if (!Tutorial::StageIsEnable) {
        Tutorial::StageIsEnable = true;
        s.FightSystems = false;
    }
    TutorialComponent& t = OverlayOf(tutorialFilter, tutorialPool, kName);
    if (!_isEnabledUI && MergePair()) {
        EnableUI(t);
        DoAnimation(t);
        _isEnabledUI = true;
    }
    if (Tutorial::MergeMonsters::isMerged()) EndStage(t);
}

std::optional<std::pair<engine::Vec3, engine::Vec3>> MergeMonsters::MergePair() {
    std::optional<engine::Vec3> a, b;
    for (ecs::Entity e : boardUnits) {
        const ViewComponent& v = viewPool->Get(e);
        if (!v.Transform) continue;
        const engine::Vec3 p = v.Transform->position();
        // The first position is kept as a, and each later one that differs from it replaces b: P,
        // P, Q, R gives P and R.
        if (!a)
            a = p;
        else if (p != *a)
            b = p;
    }
    if (!a || !b) return std::nullopt;
    return std::make_pair(*a, *b);
}

void MergeMonsters::EnableUI(TutorialComponent& t) {
    ShowOverlay(t, true);
    SetMessageText(t, "Merge Monsters!");
}

bool MergeMonsters::DoAnimation(TutorialComponent& t) {
    const auto pair = MergePair();
    if (!pair) return false;
    const int camera = state->CameraEntity;
    if (!cameraPool->Has(camera)) ThrowNoCamera(kName, camera);
    const CameraComponent& c = cameraPool->Get(camera);
    const engine::Vec2 a = ScreenPointOf(c, pair->first, kName);
    const engine::Vec2 b = ScreenPointOf(c, pair->second, kName);
    const engine::Vec2 mid = (a + b) * 0.5f;
    PlaceHandAndFocus(t, mid);
    _sequence = HandFromTo(state->engine(), t, a, b);
    PlaceMessage(t, mid, {0.5f, 1}, {AroundPoint(t, a), AroundPoint(t, b)});
    return true;
}

void MergeMonsters::EndStage(TutorialComponent& t) {
    // Besides hiding the hint, this clears StageIsEnable, which the drag stage needs to find false
    // in order to hold the fight again.
    EndBattleStage(*state, t, _sequence);
}

}  // namespace game
