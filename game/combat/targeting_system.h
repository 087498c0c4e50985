#pragma once
// Chooses a target for every unit on the field that has none, or that heads for a base: the
// earliest entry of its detection list, or else its side's fallback base (the first registered
// enemy base for the player's units, the player's base for the enemy's). A unit that finds
// neither gets UntargetableTag and is skipped for good. Each choice records the unit in the
// target's IsTarget.OfEntitys, once: a unit already listed is not appended again, so a unit
// confirming its base run after run (and every dead unit, which falls back to its base too)
// does not grow the list for the whole battle.
#include "ecs/ecs.hpp"
#include "game/combat/components.h"
#include "game/core/components.h"
#include "game/core/game_state.h"

namespace game {

class TargetingSystem : public ecs::System {
public:
    ecs::SharedRef<GameState> state{this};
    ecs::FilterRef<ecs::Inc<Targetable, FractionComponent>,
                   ecs::Exc<UntargetableTag, OnBoardUnitTag>>
        units{this};
    ecs::PoolRef<Targetable> targetables{this};
    ecs::PoolRef<FractionComponent> fractions{this};
    ecs::PoolRef<UntargetableTag> untargetables{this};
    ecs::PoolRef<IsTarget> isTargets{this};
    ecs::PoolRef<BaseTag> bases{this};
    ecs::PoolRef<ViewComponent> views{this};

    int targetEntity = ecs::kNone;  // the entity being chosen; -1 between choices

    void Run() override;

    // True when `entity` is set and is not a base.
    bool CheckTargetIsExistAndIsNotBase(int entity);
    void SetTargetEntityAsBase(int targetabelEntity);
    // Adds IsTarget to `entity` if missing and lists `addedEntity` in it unless already there.
    // A new list takes one of the lists the spawner built ahead (GameState::AttackerListsAhead).
    void AddIsTargetComponent(int entity, int addedEntity);
    void ClearTargetEntityField() { targetEntity = ecs::kNone; }
};

// The main scene object recorded in `entity`'s ViewComponent, or null when it has none or it
// has been freed. Copied from the view's reference, so the object itself is not read.
engine::ObjectRef<engine::SceneObject> MainObjectOf(ecs::Pool<ViewComponent>& views, int entity);

}  // namespace game
