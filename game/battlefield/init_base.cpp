/*
 * Turns the scene's base objects into entities and records in the shared state which one is the
 * player's and which are enemies. The loop builds each base completely, and the steps after it
 * depend on that registration: the health display needs both sides, while activation needs just an
 * enemy. Problems in the scene are logged and set-up carries on.
 */
#include "game/battlefield/init_base.h"

#include <fmt/core.h>

#include "engine/animation/animator.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "game/battlefield/interface_calls.h"
#include "game/combat/ecs_info_mb.h"
#include "game/core/scripts.h"

namespace game {

void InitBase::Init() {
    engine::Engine& eng = state->engine();
    engine::Scene& scene = *eng.scene();
    const std::vector<BaseTagMB*> bases = scene.findObjectsOfType<BaseTagMB>();

    int friendlyCount = 0;
    const BaseTagMB* firstFriendly = nullptr;
    for (BaseTagMB* info : bases) {
        engine::SceneObject& object = info->object();
        const int entity = world->NewEntity();

        ViewComponent& view = views->Add(entity);
        view.EntityNumber = entity;
        view.GameObject = &object;
        view.Transform = &object.transform();
        view.EcsInfoMB = object.getComponent<EcsInfoMB>();
        // Tells the scene object its entity number, so code that starts from the object can find
        // the entity.
        if (view.EcsInfoMB) view.EcsInfoMB->Init(&*world, entity);

        baseTags->Add(entity);
        HealthComponent& health = healths->Add(entity);
        health.MaxValue = static_cast<float>(info->BaseHealth);
        health.CurrentValue = health.MaxValue;
        fractions->Add(entity).isFriendly = info->isFriendly;
        if (auto* animator = object.getComponent<engine::Animator>()) {
            animables->Add(entity).Animator = animator;
        } else {
            eng.log().warning(fmt::format(
                "InitBase: base '{}' in scene '{}' has no Animator, so it plays no hit or death "
                "animation; give the base object an Animator",
                object.name(), scene.name()));
        }
        goldAdding->Add(entity).Modifier = info->GoldAddingModifier;

        if (info->isFriendly) {
            // Equality with 2 makes the warning appear once, even when a third friendly base
            // follows.
            if (++friendlyCount == 2)
                eng.log().warning(fmt::format(
                    "InitBase: scene '{}' has two friendly bases, '{}' and '{}'; the later one is "
                    "the player's base. Set isFriendly false on the other",
                    scene.name(), firstFriendly->object().name(), object.name()));
            if (!firstFriendly) firstFriendly = info;
            // Each friendly base overwrites the previous one, so the last in scene order wins;
            // firstFriendly is kept just for the warning.
            state->SetPlayerBaseEntity(entity);
            auto* model = object.getComponentInChildren<BaseModelMB>();
            views->Get(entity).Model = model ? &model->object() : nullptr;
        } else {
            // Enemy bases all start disabled; the activation at the end of Init then starts the
            // first.
            disabled->Add(entity);
            state->AddEnemyBaseEntity(entity);
        }

        // A base with no squads gets no spawner at all, so a MonsterSpawner made here has at least
        // one squad at index 0.
        if (!info->MonstersSquads.empty()) {
            MonsterSpawner& spawner = spawners->Add(entity);
            spawner.MonsterSpawnerInfo = info;
            spawner.ActualSquad = 0;
        }
    }

    const bool hasEnemy = !state->EnemyBases().empty();
    if (friendlyCount == 0 || !hasEnemy) {
        eng.log().error(fmt::format(
            "InitBase: scene '{}' has no {} base; a battle scene needs exactly one friendly base "
            "and at least one enemy base (objects with a BaseTagMB, isFriendly true or false)",
            scene.name(), friendlyCount == 0 ? "friendly" : "enemy"));
    } else {
        // Read back through the shared state, so the bar shows the bases that were registered, not
        // the last ones looped over.
        const float ours = healths->Get(state->GetPlayerBaseEntity()).CurrentValue;
        const float theirs = healths->Get(state->GetEnemyBaseEntity()).CurrentValue;
        ShowBaseHealth(*world, *state, ours, theirs);
    }
    // Has to follow the loop, since it picks from the registered enemy bases. It also runs when
    // the friendly base is missing.
    if (!bases.empty() && hasEnemy) state->ActivateNextEnemyBase();
}

}  // namespace game
