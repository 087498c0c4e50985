/*
 * Turns each explosion event into an explosion entity and a set of damage events: one per enemy
 * collider in range and one for the Sparky itself. Run checks the Sparky, plays the effect,
 * creates the explosion, raises the hits and then deletes the event. The current pair of entities
 * is shared through _sparkyEntity and _explosionEntity, so CreateExplosionEntity must precede any
 * InvokeDamageFromExplosion, and DeleteEvent, which resets both, must come last.
 */
#include "game/abilities/create_sparky_explosion_event_system.h"

#include <fmt/core.h>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_object.h"

namespace game {

namespace {
constexpr const char* kReader = "CreateSparkyExplosionEventSystem";
}

void CreateSparkyExplosionEventSystem::Init() {
    _aliveUnitLayer = AliveUnitLayer(state->engine(), kReader);
    found_.reserve(kSphereQueryRoom);
}

void CreateSparkyExplosionEventSystem::Run() {
    engine::Engine& eng = state->engine();
    for (ecs::Entity eventEntity : explosionEvents) {
        _sparkyEntity = events->Get(eventEntity).SparkyEntity;
        // Guards the unchecked Gets further down, here and in CreateExplosionEntity. A rejected
        // event is deleted as well, or it would log the same error on every run.
        if (!IsBuiltUnit(_sparkyEntity)) {
            DeleteEvent(eventEntity);
            continue;
        }
        const engine::Vec3 at = views->Get(_sparkyEntity).Transform->position();
        effect_.SpawnAt(*state, at);
        CreateExplosionEntity();

        const auto& colliders =
            OverlapSphere(eng, at, _explosionRange, engine::Physics::kAllLayers, kReader, found_);
        eng.log().infof("Всего найдено: {}", colliders.size());
        const bool sparkyFriendly = fractions->Get(_sparkyEntity).isFriendly;
        for (engine::Collider* c : colliders) {
            if (_aliveUnitLayer < 0 || c->object().layer() != _aliveUnitLayer) continue;
            const int e = EntityBehind(*c, kReader);
            if (e == ecs::kNone) continue;
            eng.log().info("Заход");
            // The Sparky's own collider fails the side test, so its only hit is the one raised
            // after the loop.
            if (unitTags->Has(e) && !onBoard->Has(e) && fractions->Has(e) &&
                fractions->Get(e).isFriendly != sparkyFriendly)
                InvokeDamageFromExplosion(e);
        }
        // Whatever the query found, the Sparky is caught in its own blast.
        InvokeDamageFromExplosion(_sparkyEntity);

        ExplosionComponent& x = explosions->Get(_explosionEntity);
        x.OwnerEntity = _sparkyEntity;
        x.isCausedDamage = true;
        DeleteEvent(eventEntity);
    }
}

bool CreateSparkyExplosionEventSystem::IsBuiltUnit(int sparky) {
    const char* missing = nullptr;
    // The order matters: the entity must be known to be alive before a pool is asked about it, and
    // the first gap found is the one named in the log.
    if (sparky < 0 || !world->IsAlive(sparky))
        missing = "entity in the world";
    else if (!views->Has(sparky) || !views->Get(sparky).Transform)
        missing = "ViewComponent with a Transform";
    else if (!healths->Has(sparky))
        missing = "HealthComponent";
    else if (!levels->Has(sparky))
        missing = "LevelComponent";
    else if (!fractions->Has(sparky))
        missing = "FractionComponent";
    if (missing)
        state->engine().log().error(fmt::format(
            "CreateSparkyExplosionEventSystem: Sparky entity {} has no {}, so it cannot explode; "
            "the event is dropped (only units built by the monster spawner explode)",
            sparky, missing));
    return !missing;
}

void CreateSparkyExplosionEventSystem::CreateExplosionEntity() {
    _explosionEntity = world->NewEntity();
    const int x = _explosionEntity;
    // The owner is named once the hits are raised (Run); until then it names nobody.
    explosions->Add(x).OwnerEntity = ecs::kNone;
    elements->Add(x).CurrentType = ElementalType::Fire;
    // Takes the maximum, not the current health: a Sparky with 20 of 300 left still makes an
    // explosion of 300.
    damages->Add(x).Value = healths->Get(_sparkyEntity).MaxValue;
    levels->Add(x).Value = levels->Get(_sparkyEntity).Value;
}

void CreateSparkyExplosionEventSystem::InvokeDamageFromExplosion(int undergoEntity) {
    const float damage = damages->Get(_explosionEntity).Value;
    // Each hit gets an entity of its own, so many can be pending at once. They name the explosion,
    // not the Sparky, as the other party; the element and level sit on that entity.
    damagingEvents->Add(world->NewEntity()).Invoke(undergoEntity, _explosionEntity, damage);
}

void CreateSparkyExplosionEventSystem::DeleteEvent(int eventEntity) {
    // Only the event component is removed; the explosion entity stays in the world after its id is
    // forgotten here.
    events->Del(eventEntity);
    _sparkyEntity = ecs::kNone;
    _explosionEntity = ecs::kNone;
}

}  // namespace game
