/*
 * Walks the pending waits and drops them all, counts them down, or turns one into a drag. The
 * release is tested first, so a release in the run where the time has run out starts no drag.
 * StartDrag clears the waits and old drag events before it touches the scene, then records the
 * card's origin and rearranges the widget. Whenever Run empties the waits it returns at once,
 * because the filter it was walking has changed.
 */
#include "game/hub/drag_wait_system.h"

#include <fmt/core.h>

#include <stdexcept>
#include <vector>

#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/tween/tweens.h"
#include "engine/ui/widgets.h"
#include "game/core/game_state.h"
#include "game/hub/card_widgets.h"
#include "game/core/ui_nodes.h"

namespace game {

namespace {
constexpr float kLiftedScale = 0.8f;
constexpr float kLiftSeconds = 0.2f;
}  // namespace

void DragWaitSystem::Run() {
    engine::Engine& eng = state->engine();
    const engine::Pointer& pointer = eng.pointer();
    for (ecs::Entity e : waits) {
        if (pointer.up) {
            eng.log().warning("Stop wait to drag");
            EndAllWaits();
            return;
        }
        DragWaitEvent& wait = waitPool->Get(e);
        if (wait.DefaultParent && wait.DefaultParent->object().compareTag(kDeckAreaTag)) {
            eng.log().warning("Drag from deck");
            StartDrag(e);
            return;
        }
        // The run that takes the timer to zero or below still ends here, and the drag starts on
        // the next one: with 0.05 left and a deltaTime of 0.1 the timer becomes -0.05, and the
        // following run reaches the held test.
        if (wait.timerDrag > 0) {
            wait.timerDrag -= eng.time().deltaTime;
            eng.log().warning(fmt::format("Time to drag {}", wait.timerDrag));
            continue;
        }
        if (pointer.held) {
            eng.log().warning("Start drag");
            StartDrag(e);
            return;
        }
        // Neither held nor released: the wait stays until the next release.
    }
}

void DragWaitSystem::EndAllWaits() {
    // The entities are gathered first so that the deletions happen after the walk over the filter
    // has ended.
    std::vector<ecs::Entity> pending;
    for (ecs::Entity e : waits) pending.push_back(e);
    for (ecs::Entity e : pending) waitPool->Del(e);
}

void DragWaitSystem::StartDrag(ecs::Entity waitEntity) {
    // A copy, because EndAllWaits deletes the component that a reference would point to.
    const DragWaitEvent wait = waitPool->Get(waitEntity);
    // The press is over as a wait whatever happens below: a layout fault is reported once.
    EndAllWaits();

    std::vector<ecs::Entity> old;
    for (ecs::Entity e : drags) old.push_back(e);
    for (ecs::Entity e : old) dragPool->Del(e);

    if (!wait.CardObject || !wait.DefaultParent)
        throw std::runtime_error(fmt::format(
            "DragWaitSystem: a DragWaitEvent without {}; the input system fills both from the "
            "pressed card widget",
            wait.CardObject ? "DefaultParent" : "CardObject"));
    engine::SceneObject& card = *wait.CardObject;
    InterfaceComponent& ui = InterfaceOf(*world, *state);
    engine::Transform& holder = Node(ui.CollectionHolder, "InterfaceComponent.CollectionHolder");
    engine::Transform& menu = Node(ui.CollectionMenu, "InterfaceComponent.CollectionMenu");

    // The checks and node lookups come before this line, so a throw there leaves no DragCardEvent
    // behind and isDrag untouched.
    state->isDrag = true;
    DragCardEvent& drag = dragPool->Add(world->NewEntity());
    drag.CardObject = wait.CardObject;
    drag.DefaultPos = wait.DefaultPos;
    drag.DefaultParent = wait.DefaultParent;

    if (auto* scroll = holder.object().getComponentInParent<engine::ScrollView>())
        scroll->setEnabled(false);
    card.transform().setParent(&menu, true);
    // childCount is read after the reparenting and so includes the card: if the menu had 3 other
    // children, the card gets index 3.
    card.transform().setSiblingIndex(menu.childCount() - 1);
    SetCardRaycastTarget(card, false);
    TweensOf(state->engine()).scale(card, kLiftedScale, kLiftSeconds);
}

}  // namespace game
