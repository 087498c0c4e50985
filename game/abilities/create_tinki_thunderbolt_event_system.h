#pragma once
// A Tinki chains a thunderbolt from every hit it lands on a unit: DamagingEventSystem raises a
// CreateTinkiThunderboltEvent (the Tinki and the unit it struck), and this system turns it into
// a thunderbolt. The thunderbolt entity (ThunderboltComponent, Air element, damage = half the
// Tinki's damage rounded halves-to-even, the Tinki's level) hits every other enemy unit whose
// collider on the "AliveUnit" layer reaches into a sphere of radius 4 around the struck unit,
// once per such collider; the struck unit itself takes only the Tinki's own hit. Each bolt shows
// as a TinkiThunderbolt effect made at its start point (the Tinki, then the struck unit for each
// chained unit) that MoveTinkiThunderboltEffectSystem puts on its destination the next frame.
// The hits are DamagingEvents handled in the next frame. A thunderbolt entity lasts until its
// effects have ended (MoveTinkiThunderboltEffectSystem deletes it then).
//
// An event whose Tinki or target is not a built unit (no view, damage, level or side) is an
// error in the log naming the entity and is dropped.
#include "ecs/ecs.hpp"
#include "engine/core/math.h"
#include "game/abilities/ability_queries.h"
#include "game/abilities/components.h"
#include "game/combat/components.h"
#include "game/core/components.h"
#include "game/core/game_state.h"

namespace game {

class CreateTinkiThunderboltEventSystem : public ecs::System {
public:
    ecs::WorldRef world{this};
    ecs::SharedRef<GameState> state{this};
    ecs::FilterRef<ecs::Inc<CreateTinkiThunderboltEvent>> thunderboltEvents{this};
    ecs::PoolRef<CreateTinkiThunderboltEvent> events{this};
    ecs::PoolRef<DamagingEvent> damagingEvents{this};
    ecs::PoolRef<ViewComponent> views{this};
    ecs::PoolRef<UnitTag> unitTags{this};
    ecs::PoolRef<OnBoardUnitTag> onBoard{this};
    ecs::PoolRef<DeadTag> dead{this};
    ecs::PoolRef<FractionComponent> fractions{this};
    ecs::PoolRef<DamageComponent> damages{this};
    ecs::PoolRef<ElementalComponent> elements{this};
    ecs::PoolRef<LevelComponent> levels{this};
    ecs::PoolRef<ThunderboltComponent> thunderbolts{this};
    ecs::PoolRef<TinkiComponent> tinkis{this};

    unsigned _aliveUnitLayer = 0;  // mask of the "AliveUnit" layer alone, built at Init
    float _chainRange = 4.0f;      // sphere radius around the struck unit, world units
    // The entities being handled; -1 between events.
    int _tinkiEntity = ecs::kNone;
    int _targetEntity = ecs::kNone;
    int _thunderboltEntity = ecs::kNone;
    size_t _mostTinkis = 0;  // the most Tinkis the world has held, whose bolt lists are built

    void Init() override;
    void Run() override;

    // The thunderbolt entity of _tinkiEntity, kept in _thunderboltEntity.
    void CreateThunderboltEntity();
    // A TinkiThunderbolt effect at `form` (no rotation, no parent) that jumps to `to`, appended
    // to the current thunderbolt's list.
    void CreateThunderboltEffect(const engine::Vec3& form, const engine::Vec3& to);
    // A DamagingEvent from the thunderbolt entity for its DamageComponent.Value.
    void InvokeDamageFromThunderbolt(int undergoEntity);
    void DeleteEvent(int eventEntity);

private:
    std::vector<engine::Collider*> found_;  // the sphere query's list, kept for its memory
    bool CanChain(const CreateTinkiThunderboltEvent& e);
    AbilityEffect effect_{&MonstersEffects::TinkiThunderbolt, "TinkiThunderbolt"};
};

}  // namespace game
