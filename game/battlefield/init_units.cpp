/*
 * Builds battle entities for units already standing in the scene, combining the object's own
 * engine components with fixed starting statistics. Each object is checked first and then receives
 * its components in one go, so a rejected unit leaves no partial entity behind. Just the side,
 * read from the tag, differs between units in the statistics.
 */
#include "game/battlefield/init_units.h"

#include <fmt/core.h>

#include "engine/animation/animator.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "game/combat/ecs_info_mb.h"
#include "game/core/scripts.h"

namespace game {

void InitUnits::Init() {
    engine::Engine& eng = state->engine();
    engine::Scene& scene = *eng.scene();
    for (UnitTagMB* tag : scene.findObjectsOfType<UnitTagMB>()) {
        engine::SceneObject& object = tag->object();
        auto* body = object.getComponent<engine::Rigidbody>();
        auto* animator = object.getComponent<engine::Animator>();
        auto* agent = object.getComponent<engine::NavMeshAgent>();
        if (!body || !animator || !agent) {
            std::string missing;
            // Collects the absent names into one list: without a body and an agent it reads
            // "Rigidbody, NavMeshAgent".
            for (auto [absent, name] :
                 {std::pair{!body, "Rigidbody"}, {!animator, "Animator"}, {!agent, "NavMeshAgent"}})
                if (absent) missing += (missing.empty() ? "" : ", ") + std::string(name);
            eng.log().error(fmt::format(
                "InitUnits: unit '{}' in scene '{}' has no {}, so it is left out of the battle; "
                "a placed unit needs a Rigidbody, an Animator and a NavMeshAgent on its object",
                object.name(), scene.name(), missing));
            continue;
        }

        const int entity = world->NewEntity();
        ViewComponent& view = views->Add(entity);
        view.EntityNumber = entity;
        view.GameObject = &object;
        view.Transform = &object.transform();
        auto* model = object.getComponentInChildren<UnitModelMB>();
        // The model is optional; a unit without one keeps a null Model and still joins the battle.
        view.Model = model ? &model->object() : nullptr;

        fractions->Add(entity).isFriendly = tag->IsFriendly;
        physics->Add(entity).Rigidbody = body;
        animables->Add(entity).Animator = animator;
        unitTags->Add(entity);
        movables->Add(entity).NavMeshAgent = agent;
        // Overrides whatever speed the agent was given in the scene.
        agent->speed = kAgentSpeed;

        auto* info = object.getComponent<EcsInfoMB>();
        views->Get(entity).EcsInfoMB = info;
        // Links the object back to its entity. Unlike the three components checked above, a
        // missing EcsInfoMB does not exclude the unit.
        if (info) info->Init(&*world, entity);

        // Starts with no target and empty zones, so the unit has detected nobody when the battle
        // begins.
        Targetable& t = targetables->Add(entity);
        t.TargetEntity = ecs::kNone;
        t.ClearDetected();
        t.EntitysInMeleeZone.clear();
        t.EntitysInRangeZone.clear();
        HealthComponent& h = healths->Add(entity);
        // Maximum and current health are set together, so the unit starts at full health, 100 of
        // 100.
        h.MaxValue = kHealth;
        h.CurrentValue = kHealth;
        elements->Add(entity).CurrentType = kElement;
        levels->Add(entity).Value = kLevel;
        damages->Add(entity).Value = kDamage;
    }
}

}  // namespace game
