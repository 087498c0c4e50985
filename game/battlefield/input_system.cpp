/*
 * Handles the frame in which the pointer goes down; other frames leave Run at once. The press is
 * tried on the board, where it may start a unit drag, and then on the interface, where it may
 * press a card. A drag is expressed as two components on the input entity,
 * DragAndDropUnitComponent for what is held and TouchEvent for the finger being down, and later
 * systems act on them.
 */
#include "game/battlefield/input_system.h"

#include <fmt/core.h>

#include <limits>
#include <vector>

#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets.h"
#include "game/battlefield/pointer_rays.h"
#include "game/combat/ecs_info_mb.h"
#include "game/core/ui_nodes.h"

namespace game {

namespace {

// Where a unit goes back to: its slot's rotation, normalised (identity when degenerate).
engine::Quat SlotRotation(const engine::Transform& slot) {
    // Dividing by the length gives a unit quaternion: one of length 2 is halved. A length near
    // zero would blow up the division, so identity is used instead.
    const engine::Quat q = slot.rotation();
    const float length = glm::length(q);
    return length < std::numeric_limits<float>::min() ? engine::Quat(1, 0, 0, 0) : q / length;
}

}  // namespace

void InputSystem::Run() {
    const engine::Pointer& pointer = state->engine().pointer();
    if (!pointer.down) return;
    for (ecs::Entity input : inputEntities) {
        PickUpUnit(input);
        HitInterface(input);
    }
    // Reached just when press and release fall in the same frame. Removing TouchEvent but keeping
    // the drag component is what lets DragAndDropUnitSystem recognise an ended drag and put the
    // unit back.
    if (pointer.up)
        for (ecs::Entity e : touches) touchEvents->Del(e);
}

void InputSystem::PickUpUnit(int inputEntity) {
    engine::Engine& eng = state->engine();
    if (!state->PreparedSystems) return;
    // One drag at a time: a unit already held stays the one being dragged.
    if (drags->Has(inputEntity)) return;
    const auto hit = PointerRay(eng, "Place");
    if (!hit || !hit->object) return;
    engine::Transform& slot = hit->object->transform();
    if (slot.childCount() == 0) return;
    auto* info = slot.object().getComponentInChildren<EcsInfoMB>(true);
    if (!info || !info->initialised()) {
        eng.log().warning(fmt::format(
            "InputSystem: slot '{}' holds '{}', which has no initialised EcsInfoMB, so it cannot "
            "be picked up; units on the board come from the monster template, which needs one",
            slot.object().name(), slot.child(0).object().name()));
        return;
    }
    // The entity number comes from the object's EcsInfoMB, which is why an uninitialised one is
    // refused above.
    const int unit = info->Entity;
    engine::SceneObject& root = info->object();

    DragAndDropUnitComponent& drag = drags->Add(inputEntity);
    drag.entity = unit;
    // The return position is stored now, 1 above the slot: a slot at height 0.5 gives 1.5.
    drag.defaultPos = slot.position() + engine::Vec3(0, 1, 0);
    drag.defaultRot = SlotRotation(slot);
    drag.unit = &root;

    // The agent is switched off so that navigation does not steer the unit while the finger moves
    // it.
    if (movables->Has(unit))
        if (engine::NavMeshAgent* agent = movables->Get(unit).NavMeshAgent)
            agent->setEnabled(false);
    if (auto* body = root.getComponent<engine::Collider>()) body->setEnabled(false);
    // Has to be read before the detach below, after which the slot is no longer the parent.
    drag.defaultParent = root.transform().parent();
    root.transform().detach(true);

    touchEvents->Add(inputEntity);
    eng.log().info(fmt::format("StartDrag, {}", unit));
}

void InputSystem::HitInterface(int inputEntity) {
    engine::Engine& eng = state->engine();
    InputComponent& input = inputs->Get(inputEntity);
    input.PointerEventData = eng.pointer().position;
    if (!input.Raycaster) return;
    // The list is taken before any handler runs: a handler may change the interface.
    const std::vector<engine::RaycastResult> hits =
        input.Raycaster->raycast(input.PointerEventData);
    // Object ids are kept instead of pointers, because a handler may destroy an object later in
    // the list; findById then returns null and the entry is skipped.
    std::vector<unsigned long long> ids;
    for (const engine::RaycastResult& r : hits) ids.push_back(r.graphic->object().id());
    for (unsigned long long id : ids) {
        engine::SceneObject* hitObject = eng.scene()->findById(id);
        if (!hitObject) continue;
        eng.log().warning("Hit " + hitObject->name());
        if (hitObject->compareTag("Card")) PressCard(*hitObject);
    }
}

// A card press has two meanings in the hub: inside the collection it starts a delayed drag,
// elsewhere it opens the collection. Outside the hub it is ignored.
void InputSystem::PressCard(engine::SceneObject& card) {
    if (!state->HubSystems) return;
    if (state->inCollection) {
        // The wait gets an entity of its own and records the card's place and parent as they are
        // at the press.
        DragWaitEvent& wait = dragWaits->Add(world->NewEntity());
        wait.CardObject = &card;
        wait.DefaultPos = card.transform().position();
        wait.DefaultParent = card.transform().parent();
        const engine::Vec2 at = state->engine().pointer().position;
        wait.dragPosition = engine::Vec3(at.x, at.y, 0);
        // The drag is not started here; the event just carries the time still to wait.
        wait.timerDrag = kCardDragDelay;
        return;
    }
    // The order matters: the entity number is checked first, then the component's presence, and
    // just then is the component read.
    if (GameState::isNullableEntity(state->InterfaceEntity) ||
        !interfaces->Has(state->InterfaceEntity) ||
        !interfaces->Get(state->InterfaceEntity).MainMenu) {
        state->engine().log().warning(fmt::format(
            "InputSystem: card '{}' was touched in the hub but the interface has no MenuMB to open "
            "the collection with",
            card.name()));
        return;
    }
    if (!OpenCollectionView(*interfaces->Get(state->InterfaceEntity).MainMenu))
        state->engine().log().error(fmt::format(
            "InputSystem: card '{}' was touched in the hub but no collection opener is set, so "
            "the collection stays closed; the game's set-up (InstallServices) sets the hub's",
            card.name()));
}

}  // namespace game
