/*
 * Handles one DieEvent at a time, with the dying entity held in _dyingEntity, which Run sets and
 * the step methods read instead of taking a parameter. Run drops events that no longer apply, then
 * breaks off targeting and movement, starts the animation and raises the reward, and only then
 * tags the entity dead, judges a fallen base and hides a unit. Follow-up events go onto new
 * entities, and DeleteEvent closes each pass.
 */
#include "game/combat/die_event_system.h"

#include <fmt/core.h>

#include "engine/animation/animator.h"
#include "engine/navigation/navigation.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "game/combat/combat_effects.h"

namespace game {

void DieEventSystem::Run() {
    for (ecs::Entity eventEntity : dieEvents) {
        const DieEvent& e = events->Get(eventEntity);
        _dyingEntity = e.DyingEntity;
        const bool withoutGold = e.WithoutGold;
        // The kNone test comes first so that IsAlive is not asked about -1. The DeadTag test
        // catches a repeat within the same run too, because the first event's pass has already
        // added the tag.
        if (_dyingEntity == ecs::kNone || !world->IsAlive(_dyingEntity) ||
            dead->Has(_dyingEntity)) {
            DeleteEvent(eventEntity);
            continue;
        }
        DisableTargetableComponent();
        DisableMovableComponent();
        ClearTargetableComponentInEnemyUnits();
        PlayDeadAnimation();
        if (!withoutGold) {
            CreateElementalEffect();
            DropGold();
        }
        SetDeadLayer();
        // Without this tag a later DieEvent for the same entity would run every step again. It
        // goes on before InvokeWinOrLoseEvent, whose loop over fallenBases therefore leaves out
        // the dying base itself.
        dead->Add(_dyingEntity);
        if (bases->Has(_dyingEntity)) InvokeWinOrLoseEvent();
        DestroyUnit();
        DeleteEvent(eventEntity);
    }
}

void DieEventSystem::DisableTargetableComponent() {
    if (!targetables->Has(_dyingEntity)) return;
    Targetable& t = targetables->Get(_dyingEntity);
    t.TargetObject = nullptr;
    t.TargetEntity = ecs::kNone;
    t.ClearDetected();
    t.EntitysInMeleeZone.clear();
    t.EntitysInRangeZone.clear();
}

void DieEventSystem::DisableMovableComponent() {
    if (!movables->Has(_dyingEntity)) return;
    if (engine::NavMeshAgent* agent = movables->Get(_dyingEntity).NavMeshAgent)
        agent->isStopped = true;
}

// Clears the target of each unit listed in OfEntitys without comparing it with _dyingEntity, so
// the list must name only units that still aim at this one. A listed unit that has no Targetable
// is skipped.
void DieEventSystem::ClearTargetableComponentInEnemyUnits() {
    if (!isTargets->Has(_dyingEntity)) return;
    for (int e : isTargets->Get(_dyingEntity).OfEntitys) {
        if (!targetables->Has(e)) continue;
        Targetable& t = targetables->Get(e);
        t.TargetObject = nullptr;
        t.TargetEntity = ecs::kNone;
    }
}

void DieEventSystem::PlayDeadAnimation() {
    if (!animables->Has(_dyingEntity)) return;
    // Looked up once, on the first death that gets here, and shared by all later ones.
    static const engine::Animator::ParameterId die = engine::Animator::parameter("Die");
    if (engine::Animator* animator = animables->Get(_dyingEntity).Animator)
        animator->setTrigger(die);
}

// A missing EffectsPool is logged as an error and a missing effect for one element as a warning.
// Neither stops the death: Run goes on to DropGold and the remaining steps.
void DieEventSystem::CreateElementalEffect() {
    if (!elements->Has(_dyingEntity) || !views->Has(_dyingEntity)) return;
    engine::SceneObject* object = views->Get(_dyingEntity).GameObject;
    engine::Scene* scene = state->engine().scene();
    if (!object || !scene) return;
    if (!state->EffectsPool) {
        state->engine().log().error(fmt::format(
            "DieEventSystem: entity {} ('{}') died but the scene has no EffectsPool record, so "
            "no element effect shows; give EcsStartup its EffectsPool",
            _dyingEntity, object->name()));
        return;
    }
    const ElementalType type = elements->Get(_dyingEntity).CurrentType;
    engine::Template* effect = state->EffectsPool->ElementalEffects.GetElementalEffect(type);
    if (!effect) {
        state->engine().log().warning(fmt::format(
            "DieEventSystem: the EffectsPool has no element effect for element {} (entity {}, "
            "'{}'); set it in records/EffectsPool.json",
            static_cast<int>(type), _dyingEntity, object->name()));
        return;
    }
    scene->instantiate(*effect, object->transform().position(), engine::Quat(1, 0, 0, 0));
}

void DieEventSystem::DropGold() {
    if (!droppingGold->Has(_dyingEntity)) return;
    dropGoldEvents->Add(world->NewEntity()).Invoke(_dyingEntity);
}

// The object and its model are moved to the layer separately, and either may be null.
void DieEventSystem::SetDeadLayer() {
    if (!views->Has(_dyingEntity)) return;
    const ViewComponent& v = views->Get(_dyingEntity);
    if (v.GameObject) v.GameObject->setLayer("DeadUnit");
    if (v.Model) v.Model->setLayer("DeadUnit");
}

// If bases 7 and 9 fall in one run, 7 finds no other tagged base and decides the result; 9 then
// meets 7 in the loop, logs it and returns before any event is raised.
void DieEventSystem::InvokeWinOrLoseEvent() {
    // A battle has one result, decided by the first base to fall: a second base falling later in
    // the same run (two towers brought down by one blast) or in a later frame changes nothing, so
    // the level is advanced and saved once and never both won and lost.
    for (ecs::Entity other : fallenBases)
        if (other != _dyingEntity) {
            state->engine().log().info(fmt::format(
                "DieEventSystem: base {} fell after base {}, which already decided the battle; "
                "its fall raises no second result",
                _dyingEntity, other));
            return;
        }
    // A base without a FractionComponent gives false here, so after the error below it still ends
    // the battle with a WinEvent.
    const bool friendly = fractions->Has(_dyingEntity) && fractions->Get(_dyingEntity).isFriendly;
    if (!fractions->Has(_dyingEntity))
        state->engine().log().error(fmt::format(
            "DieEventSystem: base {} has no FractionComponent, so its fall counts as an enemy "
            "base's; the battle set-up gives every base its side",
            _dyingEntity));
    if (friendly)
        loseEvents->Add(world->NewEntity());
    else
        winEvents->Add(world->NewEntity());
}

// Neither the entity nor its scene object is destroyed here; the object is only switched off. A
// unit without a LevelComponent falls as level 1.
void DieEventSystem::DestroyUnit() {
    if (!units->Has(_dyingEntity) || !views->Has(_dyingEntity)) return;
    const ViewComponent& v = views->Get(_dyingEntity);
    if (!v.GameObject) return;
    // The body that falls is a copy: the unit's own object is hidden at once.
    const int level = levels->Has(_dyingEntity) ? levels->Get(_dyingEntity).Value : 1;
    // This has to come before setActive(false), after which activeInHierarchy would be false and
    // no fall would show. A unit that is already hidden gets no falling copy.
    if (v.GameObject->activeInHierarchy()) ShowFall(state->engine(), v, level);
    v.GameObject->setActive(false);
}

// Has to be the last step of a pass, since the other steps read _dyingEntity and Run's reference
// to the event must not be used once the event is gone.
void DieEventSystem::DeleteEvent(int dieEventEntity) {
    events->Del(dieEventEntity);
    _dyingEntity = ecs::kNone;
}

}  // namespace game
