/*
 * Carries out a won battle in one pass per win event. Run reports the result, moves the settings
 * on, queues the deaths and then saves, so the file holds the next scene and level. The event is
 * deleted last, which keeps the win from being handled again on the next run.
 */
#include "game/combat/win_event_system.h"

#include "engine/analytics/analytics.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "game/combat/battle_end.h"

namespace game {

void WinEventSystem::Run() {
    for (ecs::Entity eventEntity : winEvents) {
        OpenRewardPanel();
        rewardEvents->Add(world->NewEntity());
        state->engine().time().timeScale = 1;
        // Comes before AdvanceSettings, so the state handed over still holds the settings of the
        // level just won.
        ReportLevelFinished();
        state->PreparedSystems = false;
        state->FightSystems = false;
        state->engine().log().info("Ты победил, умничка");
        AdvanceSettings();
        KillAllUnits();
        state->SaveGameSetting();
        events->Del(eventEntity);
    }
}

void WinEventSystem::OpenRewardPanel() {
    InterfaceComponent* ui = EndInterface(*world, *state, "WinEventSystem");
    // Without an interface the panel and the slide are both skipped, but Run still completes the
    // rest of the victory.
    if (!ui) return;
    if (ui->RewardPanelHolder)
        ui->RewardPanelHolder->object().setActive(true);
    else
        state->engine().log().error(
            "WinEventSystem: InterfaceComponent.RewardPanelHolder is not set, so the reward "
            "panel cannot open; the interface needs a RewardPanelMB");
    SlideBattleInterfaceAway(state->engine(), *ui, "WinEventSystem");
}

void WinEventSystem::AdvanceSettings() {
    GameSettings& s = state->Settings;
    engine::Engine& eng = state->engine();
    const int index = eng.scene() ? eng.scene()->buildIndex() : 0;
    // With 4 scenes, index 2 leads to 3, while index 3 gives 4 > 3 and wraps to 1.
    const int count = eng.sceneCountInBuildSettings();
    // Scene 0 is the boot scene: after the last play scene the run starts again at 1.
    s.SceneNumber = index + 1 <= count - 1 ? index + 1 : 1;
    s.Level += 1;
    const int templates =
        state->_monsterStorage ? static_cast<int>(state->_monsterStorage->monster.size()) : 0;
    // Tests the level already raised: going from 5 to 6 unlocks one, going from 6 to 7 none. The
    // value stops at the last catalogue index, 7 for 8 monsters.
    if (s.Level % 3 == 0 && s.MaxLevelRewardedCard < templates - 1) s.MaxLevelRewardedCard += 1;
}

void WinEventSystem::KillAllUnits() {
    for (ecs::Entity unit : livingUnits) dieEvents->Add(world->NewEntity()).Invoke(unit, false);
}

void WinEventSystem::ReportLevelFinished() {
    // The qualifier is needed: the member of the same name hides the free function here.
    game::ReportLevelFinished(state->engine(), *state, engine::LevelFinishedResult::win);
}

}  // namespace game
