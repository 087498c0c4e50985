/*
 * Turns each LoseEvent into the end of the battle: panel, report, deaths, then the two state
 * flags. The event is deleted last, so one defeat is handled once. When the panel cannot open, the
 * steps after it still run.
 */
#include "game/combat/lose_event_system.h"

#include "engine/analytics/analytics.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/tween/tweens.h"
#include "game/combat/battle_end.h"

namespace game {

void LoseEventSystem::Run() {
    for (ecs::Entity eventEntity : loseEvents) {
        OpenLosePanel();
        ReportLevelFinished();
        KillAllUnits();
        state->PreparedSystems = false;
        state->FightSystems = false;
        state->engine().log().info("Ты всрал, дружок-пирожок");
        events->Del(eventEntity);
    }
}

void LoseEventSystem::OpenLosePanel() {
    InterfaceComponent* ui = EndInterface(*world, *state, "LoseEventSystem");
    if (!ui) return;
    engine::Engine& eng = state->engine();
    // Without the holder only the panel is skipped: the battle interface still slides away below.
    if (!ui->LoseHolder) {
        eng.log().error(
            "LoseEventSystem: InterfaceComponent.LoseHolder is not set, so the defeat panel "
            "cannot open; the interface needs a LosePanelMB with its body as child 0");
    } else {
        ui->LoseHolder->object().setActive(true);
        engine::SceneObject* target = eng.scene() ? eng.scene()->find("TargetLoseWin") : nullptr;
        auto* tweens = eng.service<engine::Tweens>();
        if (!target)
            eng.log().error(
                "LoseEventSystem: the scene has no active object \"TargetLoseWin\", so the "
                "defeat panel stays where it was laid out; add it to the interface");
        else if (tweens)
            tweens->move(ui->LoseHolder->object(), target->transform().position(), 1.0f);
    }
    SlideBattleInterfaceAway(eng, *ui, "LoseEventSystem");
}

void LoseEventSystem::KillAllUnits() {
    // One new entity per unit carries its DieEvent, so the deaths of one defeat stand side by side
    // in the pool.
    for (ecs::Entity unit : livingUnits) dieEvents->Add(world->NewEntity()).Invoke(unit, false);
}

void LoseEventSystem::ReportLevelFinished() {
    // The game:: prefix is needed: inside the class the bare name finds this method, which takes
    // no arguments.
    game::ReportLevelFinished(state->engine(), *state, engine::LevelFinishedResult::lose);
}

}  // namespace game
