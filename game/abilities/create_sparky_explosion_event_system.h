#pragma once
// A Sparky explodes on every hit it lands on a unit: DamagingEventSystem raises a
// CreateSparkyExplosionEvent, and this system, right after it, turns the event into an
// explosion. The explosion entity (ExplosionComponent, Fire element, damage = the Sparky's
// maximum health, the Sparky's level) deals that damage to every enemy unit whose collider on
// the "AliveUnit" layer reaches into a sphere of radius 10 around the Sparky (a unit is hit once
// per such collider), and always to the Sparky itself. The hits are DamagingEvents handled in
// the next frame; the explosion entity names its Sparky as OwnerEntity, so a Sparky that its own
// explosion kills dies without gold. Explosion entities are kept for the world's life.
//
// An event whose Sparky has no view, health or level (not a built unit) is an error in the log
// naming the entity and is dropped.
#include "ecs/ecs.hpp"
#include "game/abilities/ability_queries.h"
#include "game/combat/components.h"
#include "game/core/components.h"
#include "game/core/game_state.h"

namespace game {

class CreateSparkyExplosionEventSystem : public ecs::System {
public:
    ecs::WorldRef world{this};
    ecs::SharedRef<GameState> state{this};
    ecs::FilterRef<ecs::Inc<CreateSparkyExplosionEvent>> explosionEvents{this};
    ecs::PoolRef<CreateSparkyExplosionEvent> events{this};
    ecs::PoolRef<DamagingEvent> damagingEvents{this};
    ecs::PoolRef<ViewComponent> views{this};
    ecs::PoolRef<UnitTag> unitTags{this};
    ecs::PoolRef<OnBoardUnitTag> onBoard{this};
    ecs::PoolRef<FractionComponent> fractions{this};
    ecs::PoolRef<HealthComponent> healths{this};
    ecs::PoolRef<DamageComponent> damages{this};
    ecs::PoolRef<ElementalComponent> elements{this};
    ecs::PoolRef<LevelComponent> levels{this};
    ecs::PoolRef<ExplosionComponent> explosions{this};

    int _aliveUnitLayer = -1;       // index of the "AliveUnit" layer, looked up at Init
    float _explosionRange = 10.0f;  // sphere radius, world units
    // The entities being handled; -1 between events.
    int _sparkyEntity = ecs::kNone;
    int _explosionEntity = ecs::kNone;

    void Init() override;
    void Run() override;

    // The explosion entity of _sparkyEntity, kept in _explosionEntity.
    void CreateExplosionEntity();
    // A DamagingEvent from the explosion entity for its DamageComponent.Value.
    void InvokeDamageFromExplosion(int undergoEntity);
    void DeleteEvent(int eventEntity);

private:
    std::vector<engine::Collider*> found_;  // the sphere query's list, kept for its memory
    bool IsBuiltUnit(int sparky);
    AbilityEffect effect_{&MonstersEffects::SparkyExplosion, "SparkyExplosion"};
};

}  // namespace game
