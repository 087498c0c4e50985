/*
 * Holds the steps that both ends of a battle share: asking whether it is decided, reporting the
 * result, fetching the interface and sliding it away. A missing analytics service, interface or
 * node is logged and does not stop the caller, so the remaining steps can still run.
 */
#include "game/combat/battle_end.h"

#include <fmt/core.h>

#include "engine/analytics/analytics.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/tween/tweens.h"
#include "game/combat/components.h"
#include "game/combat/progress_mb.h"
#include "game/core/components.h"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"
#include "game/core/resources_mb.h"

namespace game {

void ReportLevelFinished(engine::Engine& engine, const GameState& state,
                         engine::LevelFinishedResult result) {
    auto* analytics = engine.service<engine::Analytics>();
    if (!analytics) {
        engine.log().error(
            "level finished: the engine has no analytics service, so the report is not sent; "
            "install the UI (engine::InstallUi)");
        return;
    }
    const std::string scene = engine.scene() ? engine.scene()->name() : std::string();
    // With Settings.Level at 7 the id is "Level_7". The scene name is an empty string when no
    // scene is active.
    analytics->LevelFinished(fmt::format("Level_{}", state.Settings.Level), result, scene, "", "");
}

bool BattleIsDecided(ecs::World& world) {
    // The third test makes a base with DeadTag enough by itself, even while neither event exists.
    return !world.Filter<ecs::Inc<WinEvent>>().empty() ||
           !world.Filter<ecs::Inc<LoseEvent>>().empty() ||
           !world.Filter<ecs::Inc<BaseTag, DeadTag>>().empty();
}

InterfaceComponent* EndInterface(ecs::World& world, const GameState& state, const char* system) {
    auto& pool = world.GetPool<InterfaceComponent>();
    // An entity that is set but lacks the component is refused too, so Get below runs only where
    // Has was true.
    if (GameState::isNullableEntity(state.InterfaceEntity) || !pool.Has(state.InterfaceEntity)) {
        state.engine().log().error(fmt::format(
            "{}: GameState.InterfaceEntity ({}) has no InterfaceComponent, so no end panel shows; "
            "the interface set-up (InitInterface) creates it",
            system, state.InterfaceEntity));
        return nullptr;
    }
    return &pool.Get(state.InterfaceEntity);
}

void SlideBattleInterfaceAway(engine::Engine& engine, InterfaceComponent& ui, const char* system) {
    auto missing = [&](const char* what) {
        engine.log().error(fmt::format(
            "{}: InterfaceComponent.{} is not set, so it stays where it is; check the interface "
            "layout (InitInterface fills it)",
            system, what));
    };
    auto* tweens = engine.service<engine::Tweens>();
    // Only a missing node is reported: with the node there but no tweens service, neither branch
    // runs and the cards stay where they are.
    if (ui.HolderCards && tweens)
        tweens->move(ui.HolderCards->object(), ui.defaultPosCardHolder, 1.0f);
    else if (!ui.HolderCards)
        missing("HolderCards");
    // What slides is the first child and not Progress itself, so the child count is tested before
    // child(0) is asked for.
    if (ui.Progress && ui.Progress->transform().childCount() > 0 && tweens)
        tweens->move(ui.Progress->transform().child(0).object(), ui.defaultPosProgressHolder, 1.0f);
    else if (!ui.Progress || ui.Progress->transform().childCount() == 0)
        missing("Progress (its sliding bar, child 0)");
    // The counters are switched off at once, so this step does not depend on the tweens service.
    if (ui.Resources)
        ui.Resources->object().setActive(false);
    else
        missing("Resources");
}

}  // namespace game
