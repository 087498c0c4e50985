/*
 * Carries a dragged unit under the pointer and decides what letting go of it does. The drag's data
 * sits in a component on the input entity, while the unit is a separate entity named inside it.
 * While the pointer is held, Follow moves the unit and previews the outcome; when it goes up,
 * Release carries the outcome out. Both take it from PlanRelease, so the marker and the real drop
 * follow the same rules. A drag finishes through EndDrag, which deletes the component, so anything
 * that reads the drag must run before it.
 */
#include "game/battlefield/drag_and_drop_unit_system.h"

#include <fmt/core.h>

#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "game/battlefield/drop_marker_mb.h"
#include "game/battlefield/landing_mark_mb.h"
#include "game/battlefield/pointer_rays.h"
#include "game/combat/ecs_info_mb.h"
#include "game/combat/healthbar_mb.h"
#include "game/core/tutorial.h"

namespace game {

namespace {

using Stage = Tutorial::Stage;

// Looks for the collider on the root object itself; a root without one is left as it is.
void EnableBody(engine::SceneObject& root, bool on) {
    if (auto* body = root.getComponent<engine::Collider>()) body->setEnabled(on);
}

}  // namespace

void DragAndDropUnitSystem::Run() {
    // Picked up and let go in one frame: nothing was dragged, the unit goes back.
    for (ecs::Entity e : dragsEnded) {
        // The order matters: ReturnToDefault reads the old pose from the component that EndDrag
        // deletes.
        ReturnToDefault(e);
        EndDrag(e);
    }
    const engine::Pointer& pointer = state->engine().pointer();
    for (ecs::Entity e : dragsHeld) {
        // Taken as a copy, because the component may be deleted further down while its values are
        // still in use.
        const DragAndDropUnitComponent drag = drags->Get(e);
        if (!drag.unit || !views->Has(drag.entity)) {
            state->engine().log().error(fmt::format(
                "DragAndDropUnitSystem: the dragged unit (entity {}) is gone; the drag ends",
                drag.entity));
            EndDrag(e);
            continue;
        }
        // In this tutorial stage units may not be dragged, so a drag is undone as soon as it is
        // seen.
        if (Tutorial::CurrentStage == Stage::TwoBuysMonsters) {
            ReturnToDefault(e);
            EndDrag(e);
            continue;
        }
        if (pointer.held) {
            Follow(e);
            // A win or a loss during the drag cancels it, so the unit is back in its place and not
            // left hanging under the pointer.
            if (!wins->empty() || !loses->empty()) {
                ReturnToDefault(e);
                EndDrag(e);
                continue;
            }
        }
        if (pointer.up) {
            Release(e);
            return;  // one drag at a time
        }
    }
}

// Works out the outcome from what lies under the pointer and changes nothing, so Follow can call
// it every frame. The targets are tried in order: a slot, then the board around the slots, then
// the open ground. The first hit decides, so a slot wins over the board behind it. A path that
// sets no outcome sends the unit back.
DragAndDropUnitSystem::Plan DragAndDropUnitSystem::PlanRelease(int inputEntity) {
    engine::Engine& eng = state->engine();
    const DragAndDropUnitComponent& drag = drags->Get(inputEntity);
    const Stage stage = Tutorial::CurrentStage;
    Plan plan;

    if (const auto slotHit = PointerRay(eng, "Place"); slotHit && slotHit->object) {
        engine::Transform& slot = slotHit->object->transform();
        plan.slot = &slot;
        plan.point = slot.position();
        if (slot.childCount() == 0) {
            // Both tutorial stages ask for another action, so moving a unit to a free slot is
            // refused while they last.
            plan.what = stage == Stage::MergeMonsters || stage == Stage::DragAndDropMonster
                            ? Drop::Back
                            : Drop::ToSlot;
            return plan;
        }
        // The slot is occupied, so the only move left is a merge with the unit found there.
        auto* target = slot.object().getComponentInChildren<EcsInfoMB>(true);
        const EcsInfoMB* mine = views->Get(drag.entity).EcsInfoMB;
        if (!target || !target->initialised() || !mine || target->unitID != mine->unitID)
            return plan;  // Back
        const int other = target->Entity;
        if (!levels->Has(drag.entity) || !levels->Has(other)) return plan;
        const int dragged = levels->Get(drag.entity).Value;
        const int dropped = levels->Get(other).Value;
        // A merge needs the same unitID and the same level, both below the limit: level 1 on level
        // 1 merges, level 1 on level 2 goes back.
        if (dragged >= _maxLevelForMerge || dropped >= _maxLevelForMerge || dragged != dropped)
            return plan;
        plan.what = Drop::Merge;
        plan.target = other;
        return plan;
    }
    if (PointerRay(eng, "BoardRaycast")) {
        plan.what = stage == Stage::DragAndDropMonster ? Drop::FarDrop : Drop::ToLanding;
        if (engine::SceneObject* landing = eng.scene()->find("ForLanding"))
            plan.point = landing->transform().position();
        return plan;
    }
    if (const auto groundHit = PointerRay(eng, "Ground")) {
        // During the merge stage a unit may not leave the board, so the player keeps both units
        // needed for the merge.
        plan.what = stage == Stage::MergeMonsters ? Drop::Back : Drop::Alive;
        plan.point = groundHit->point;
        return plan;
    }
    return plan;  // over nothing: back to the slot
}

void DragAndDropUnitSystem::Follow(int entity) {
    engine::Engine& eng = state->engine();
    const DragAndDropUnitComponent drag = drags->Get(entity);
    engine::Transform& root = drag.unit->transform();
    // Both rays are tried and the later one wins, so over the board the unit rides on the board's
    // surface and not on the ground behind it. If both miss, it stays where it was.
    if (const auto ground = PointerRay(eng, "Ground")) root.setPosition(ground->point);
    if (const auto board = PointerRay(eng, "BoardRaycast")) root.setPosition(board->point);
    SetHeld(drag.entity, true);
    if (LandingMarkMB* landing = Landing()) landing->Show();

    DropMarkerMB* marker = Marker();
    if (!marker) return;
    // Planned from the pointer and not from the unit's position, just as Release does.
    const Plan plan = PlanRelease(entity);
    // On a slot the marker lies in the board's plane (the slots themselves lean back towards the
    // camera, with their monsters); on the field it lies flat.
    const engine::Transform* board = plan.slot ? plan.slot->parent() : nullptr;
    // Without a slot this is the identity rotation, which lays the marker flat.
    const engine::Quat surface = board ? board->rotation() : engine::Quat(1, 0, 0, 0);
    switch (plan.what) {
        case Drop::ToSlot:
        case Drop::ToLanding:
        case Drop::Alive:
            marker->Show(plan.point, surface, false);
            break;
        case Drop::Merge:
            marker->Show(plan.point, surface, true);
            break;
        case Drop::Back:
        // FarDrop also ends with the unit back in its slot, so no landing spot is promised.
        case Drop::FarDrop:
            marker->Hide();
            break;
    }
}

void DragAndDropUnitSystem::Release(int entity) {
    // Planned afresh from the pointer's place in this frame, while the drag component still
    // exists.
    const Plan plan = PlanRelease(entity);
    const DragAndDropUnitComponent drag = drags->Get(entity);
    engine::SceneObject& root = *drag.unit;
    switch (plan.what) {
        case Drop::Back:
            ReturnToDefault(entity);
            break;
        case Drop::ToSlot:
            SetHeld(drag.entity, false);
            // Placed 1.5 units above the slot's world position before it becomes the slot's child.
            root.transform().setPosition(plan.slot->position() + engine::Vec3(0, 1.5f, 0));
            root.transform().setParent(plan.slot, true);
            EnableBody(root, true);
            break;
        case Drop::Merge: {
            // The survivor must have a model for its next level, or the merge would fail after
            // the dragged unit is gone.
            const ViewComponent& target = views->Get(plan.target);
            const int next = levels->Get(plan.target).Value;  // index of the next level's entry
            // Levels count from 1 and the list from 0, so the current level is the index of the
            // next entry: a level 1 unit needs entry 1, and a list with a single entry refuses the
            // merge.
            if (next >= int(target.VisualAndAnimations.size()) ||
                !target.VisualAndAnimations[size_t(next)].ModelPrefab) {
                state->engine().log().error(fmt::format(
                    "DragAndDropUnitSystem: unit {} cannot merge into unit {}: its "
                    "VisualAndAnimations has no entry with a ModelPrefab for level {}; the "
                    "dragged unit goes back (give the card one entry per level)",
                    drag.entity, plan.target, next + 1));
                ReturnToDefault(entity);
                break;
            }
            // The dragged unit stays where it is: MergeUnitSystem removes it this frame.
            MergeUnitEvent& merge = merges->Add(world->NewEntity());
            merge.EntityfirstUnit = drag.entity;
            merge.EntitysecondUnit = plan.target;
            break;
        }
        case Drop::FarDrop:
            // Tells the tutorial that the player tried the board, although the unit goes back.
            Tutorial::DragAndDropMonster::SetTryingFarDrop();
            ReturnToDefault(entity);
            break;
        case Drop::ToLanding:
            TeleportToGround(entity);
            break;
        case Drop::Alive:
            ComeAlive(entity);
            if (Tutorial::CurrentStage == Stage::DragAndDropMonster)
                Tutorial::DragAndDropMonster::SetMonsterIsDropped();
            break;
    }
    EndDrag(entity);
}

// Restores the pose, parent and collider the unit had before the drag. It leaves the drag
// component in place, so the caller must still end the drag. If the unit's object is gone there is
// nothing to restore.
void DragAndDropUnitSystem::ReturnToDefault(int entity) {
    const DragAndDropUnitComponent drag = drags->Get(entity);
    if (!drag.unit) return;
    SetHeld(drag.entity, false);
    engine::Transform& root = drag.unit->transform();
    root.setPosition(drag.defaultPos);
    root.setRotation(drag.defaultRot);
    root.setParent(drag.defaultParent, true);
    EnableBody(*drag.unit, true);
}

// Puts the unit on the scene's landing point, wherever over the board it was released, and then
// brings it to life there.
void DragAndDropUnitSystem::TeleportToGround(int entity) {
    engine::Engine& eng = state->engine();
    engine::SceneObject* landing = eng.scene()->find("ForLanding");
    if (!landing) {
        eng.log().error(fmt::format(
            "DragAndDropUnitSystem: scene '{}' has no active object \"ForLanding\", so a unit "
            "released over the board cannot land; it goes back to its slot (add the landing "
            "point to the battlefield)",
            eng.scene()->name()));
        ReturnToDefault(entity);
        EndDrag(entity);
        return;
    }
    // Must come before ComeAlive, which enables the navigation agent at the unit's current
    // position.
    drags->Get(entity).unit->transform().setPosition(landing->transform().position());
    ComeAlive(entity);
}

// Turns a unit from the board into a fighting one where it stands: health bar, upright pose,
// navigation, collider and layer. The caller must have placed it already, and the unit must have a
// ViewComponent, which Run checks before it gets here.
void DragAndDropUnitSystem::ComeAlive(int entity) {
    const DragAndDropUnitComponent drag = drags->Get(entity);
    const int unit = drag.entity;
    engine::SceneObject& root = *drag.unit;
    SetHeld(unit, false);
    const ViewComponent& view = views->Get(unit);
    if (view.HealthBarMB) {
        view.HealthBarMB->object().setActive(true);
        // The bar is given its maximum only now, when the unit enters the field.
        if (healths->Has(unit)) view.HealthBarMB->SetMaxHealth(healths->Get(unit).MaxValue);
    }
    // The unit must not stay a slot's child, since PlanRelease takes a slot with children as
    // occupied.
    root.transform().detach(true);
    // On the board a monster leans back to face the camera; on the field it stands upright,
    // keeping its heading.
    {
        const engine::Vec3 ahead = root.transform().rotation() * engine::Vec3(0, 0, 1);
        // Dropping the vertical part removes the lean and keeps the heading: (0, -0.6, 0.8)
        // becomes (0, 0, 0.8), which normalizes to (0, 0, 1).
        const engine::Vec3 flat(ahead.x, 0, ahead.z);
        // A unit facing straight up or down leaves almost no length to normalize, which would give
        // an invalid direction, so it gets the identity rotation.
        root.transform().setRotation(glm::length(flat) > 1e-4f
                                         ? engine::LookRotation(glm::normalize(flat))
                                         : engine::Quat(1, 0, 0, 0));
    }
    // The agent joins the navigation mesh where the unit stands (or the nearest point of it).
    if (movables->Has(unit))
        if (engine::NavMeshAgent* agent = movables->Get(unit).NavMeshAgent) agent->setEnabled(true);
    EnableBody(root, true);
    onBoard->Del(unit);
    EndDrag(entity);
    // The model has a rotation of its own under the root, so straightening the root alone could
    // leave it tilted.
    if (view.Model) view.Model->transform().setLocalRotation(engine::Quat(1, 0, 0, 0));
    SetLayer(root, "AliveUnit");
}

// Takes both drag components off the input entity and hides both marks. Callers that need the
// drag's values afterwards must have copied them.
void DragAndDropUnitSystem::EndDrag(int entity) {
    drags->Del(entity);
    touches->Del(entity);
    if (DropMarkerMB* marker = Marker()) marker->Hide();
    if (LandingMarkMB* landing = Landing()) landing->Hide();
}

void DragAndDropUnitSystem::SetHeld(int unit, bool held) {
    if (!views->Has(unit)) return;
    // Only the model floats: the unit itself stays on the point under the finger.
    if (engine::SceneObject* model = views->Get(unit).Model)
        model->transform().setLocalPosition(engine::Vec3(0, held ? kHeldLift : 0.0f, 0));
}

// Searched for on first use and then kept. While none has been found, each call searches again,
// and callers must accept null.
DropMarkerMB* DragAndDropUnitSystem::Marker() {
    if (!marker_) marker_ = state->engine().scene()->findObjectOfType<DropMarkerMB>(true);
    return marker_;
}

LandingMarkMB* DragAndDropUnitSystem::Landing() {
    if (!landing_) landing_ = state->engine().scene()->findObjectOfType<LandingMarkMB>();
    return landing_;
}

void DragAndDropUnitSystem::SetLayer(engine::SceneObject& root, const char* layer) {
    // A negative index means the project does not define the layer; the unit then keeps its old
    // one and the drop still goes through.
    if (state->engine().project().layer(layer) < 0) {
        state->engine().log().error(fmt::format(
            "DragAndDropUnitSystem: the project has no layer \"{}\" for unit '{}'; add it to "
            "project.json",
            layer, root.name()));
        return;
    }
    root.setLayer(layer);
}

}  // namespace game
