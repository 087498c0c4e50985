#include "game/battlefield/merge_unit_system.h"

#include <fmt/core.h>

#include "engine/animation/animator.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/tween/tweens.h"
#include "game/combat/healthbar_mb.h"
#include "game/core/scripts.h"
#include "game/core/tutorial.h"
#include "game/core/ui_nodes.h"

namespace game {

void MergeUnitSystem::Run() {
    for (ecs::Entity e : mergeEvents) {
        const MergeUnitEvent event = merges->Get(e);
        const bool merged = Merge(event.EntitysecondUnit, event.EntityfirstUnit);
        merges->Del(e);
        if (merged && Tutorial::CurrentStage == Tutorial::Stage::MergeMonsters)
            Tutorial::MergeMonsters::SetMonstersIsMerged();
    }
}

bool MergeUnitSystem::Merge(int survivor, int removed) {
    engine::Engine& eng = state->engine();
    auto refuse = [&](const std::string& why) {
        eng.log().error(fmt::format(
            "MergeUnitSystem: unit {} cannot merge into unit {}: {}; both stay as they are",
            removed, survivor, why));
        return false;
    };
    if (survivor == removed) return refuse("a unit cannot merge with itself");
    for (int unit : {survivor, removed})
        if (!world->IsAlive(unit) || !views->Has(unit) || !levels->Has(unit) ||
            !healths->Has(unit) || !damages->Has(unit))
            return refuse(fmt::format("unit {} is not a monster on the board", unit));
    ViewComponent& view = views->Get(survivor);
    LevelComponent& level = levels->Get(survivor);
    // The new level's entry sits at the index of the current level.
    const int next = level.Value;
    if (next < 0 || next >= int(view.VisualAndAnimations.size()) ||
        !view.VisualAndAnimations[size_t(next)].ModelPrefab)
        return refuse(
            fmt::format("it has no VisualAndAnimations entry with a model for level {}", next + 1));
    const MonsterVisualAndAnimations& visuals = view.VisualAndAnimations[size_t(next)];
    engine::Scene& scene = *eng.scene();
    engine::Transform& root = view.GameObject->transform();

    // 1. The old model is parked, not destroyed.
    if (view.Model) {
        view.Model->transform().detach(true);
        view.Model->transform().setPosition(_ebenya);
    }
    // 2. The new level's model, in the survivor's root.
    engine::SceneObject& model =
        scene.instantiate(*visuals.ModelPrefab, root.position(), engine::Quat(1, 0, 0, 0));
    model.transform().setParent(&root, false);
    // Faces the way its unit does (on the board: towards the camera), like a spawned model.
    model.transform().setLocalPosition(engine::Vec3(0));
    model.transform().setLocalRotation(engine::Quat(1, 0, 0, 0));
    view.Model = &model;
    if (view.HealthBarMB) view.HealthBarMB->FitAbove(model);
    const engine::Vec3 size = model.transform().localScale();
    model.transform().setLocalScale(size * kGrowFrom);
    TweensOf(eng).scale(model, size, kGrowSeconds);

    // 3. A ranged survivor fires from its new model.
    if (ranged->Has(survivor)) {
        auto* firePoint = model.getComponentInChildren<FirePointMB>(true);
        if (firePoint) {
            ranged->Get(survivor).FirePoint = firePoint->GetFirePoint();
        } else {
            ranged->Get(survivor).FirePoint = nullptr;
            eng.log().error(
                fmt::format("{} dont have information about their «FirePoint». Check Inspector.",
                            model.name()));
        }
    }
    // 4. Animations of the new level.
    if (animables->Has(survivor))
        if (engine::Animator* animator = animables->Get(survivor).Animator) {
            animator->setController(visuals.RuntimeAnimatorController);
            animator->setAvatar(visuals.Avatar);
            animables->Get(survivor).ForgetSetValues();  // its parameters restart
        }
    // 5-6. One level up, everything doubled, fully healed.
    level.Value += 1;
    HealthComponent& health = healths->Get(survivor);
    health.MaxValue *= 2;
    health.CurrentValue = health.MaxValue;
    damages->Get(survivor).Value *= 2;
    if (droppingGold->Has(survivor)) droppingGold->Get(survivor).GoldValue *= 2;
    // 7.
    if (view.HealthBarMB) {
        view.HealthBarMB->UpdateHealth(health.CurrentValue);
        view.HealthBarMB->FollowNow();  // onto the new model's head this frame
    }
    // 8. The element's effect on the survivor.
    if (state->EffectsPool && elements->Has(survivor)) {
        if (engine::Template* effect = state->EffectsPool->ElementalEffects.GetElementalEffect(
                elements->Get(survivor).CurrentType))
            scene.instantiate(*effect, &root);
    }
    // 9. The dragged monster goes, with everything below it.
    RemoveMerged(removed);
    return true;
}

void MergeUnitSystem::RemoveMerged(int removed) {
    const ViewComponent& view = views->Get(removed);
    if (view.GameObject) {
        view.GameObject->setActive(false);
        state->engine().scene()->destroy(*view.GameObject);
    }
    // Nothing of it is needed any more: no filter may see it again.
    world->DelEntity(removed);
}

}  // namespace game
