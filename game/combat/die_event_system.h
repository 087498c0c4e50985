#pragma once
// Turns each DieEvent of the frame into a death. The dying entity stops, lets go of its target
// and its zone lists, and every unit that chose it loses it as a target (the rest of that
// clean-up, the zone lists of those units, is ResetIsTargetComponentAfterDeath's later in the
// same run). It plays "Die"; unless the death is without gold it shows its element's effect and
// raises a DropGoldEvent; it moves to the layer "DeadUnit" (so the abilities no longer find it),
// is marked dead, and a dead unit is hidden while its body falls and sinks. A dead base stays
// where it is and ends the battle: the player's base raises LoseEvent, an enemy base WinEvent.
// Only the first base to fall does: the battle's result is never raised twice.
//
// A second DieEvent for an entity that is already dead is dropped. Steps whose components the
// entity lacks are skipped (no Targetable: nothing to let go of; no ViewComponent: no layer, no
// hiding, no effects).
#include "ecs/ecs.hpp"
#include "game/combat/components.h"
#include "game/core/components.h"
#include "game/core/game_state.h"

namespace game {

class DieEventSystem : public ecs::System {
public:
    ecs::WorldRef world{this};
    ecs::SharedRef<GameState> state{this};
    ecs::FilterRef<ecs::Inc<DieEvent>> dieEvents{this};
    ecs::FilterRef<ecs::Inc<BaseTag, DeadTag>> fallenBases{this};
    ecs::PoolRef<DieEvent> events{this};
    ecs::PoolRef<DeadTag> dead{this};
    ecs::PoolRef<BaseTag> bases{this};
    ecs::PoolRef<Targetable> targetables{this};
    ecs::PoolRef<Animable> animables{this};
    ecs::PoolRef<ViewComponent> views{this};
    ecs::PoolRef<IsTarget> isTargets{this};
    ecs::PoolRef<Movable> movables{this};
    ecs::PoolRef<FractionComponent> fractions{this};
    ecs::PoolRef<UnitTag> units{this};
    ecs::PoolRef<DroppingGoldComponent> droppingGold{this};
    ecs::PoolRef<ElementalComponent> elements{this};
    ecs::PoolRef<LevelComponent> levels{this};
    ecs::PoolRef<DropGoldEvent> dropGoldEvents{this};
    ecs::PoolRef<WinEvent> winEvents{this};
    ecs::PoolRef<LoseEvent> loseEvents{this};

    int _dyingEntity = ecs::kNone;  // the entity being handled; -1 between events

    void Run() override;

    void DisableTargetableComponent();
    void DisableMovableComponent();
    void ClearTargetableComponentInEnemyUnits();
    void PlayDeadAnimation();
    void CreateElementalEffect();
    void DropGold();
    void SetDeadLayer();
    void InvokeWinOrLoseEvent();
    void DestroyUnit();
    void DeleteEvent(int dieEventEntity);
};

}  // namespace game
