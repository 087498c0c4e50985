#pragma once
// Carries out a merge the drag system decided (MergeUnitEvent): the monster dropped on (the
// survivor, still on its slot) goes up one level with doubled health (fully healed), damage and
// bounty, takes the model, animator controller and avatar of its new level (a ranged one its new
// model's fire point), plays its element's effect and pops up to its new size; the dragged
// monster is destroyed. The old model is not destroyed: it is parked out of view at _ebenya.
// Kind, element, side, slot and on-board state stay. At tutorial stage MergeMonsters the
// tutorial is told of the merge.
//
// An event naming a unit that is gone, or a survivor without a model for its next level, is an
// error in the log naming both units; the event is dropped and both units stay as they were.
#include "ecs/ecs.hpp"
#include "engine/core/math.h"
#include "game/battlefield/components.h"
#include "game/combat/components.h"
#include "game/core/components.h"
#include "game/core/game_state.h"

namespace game {

class MergeUnitSystem : public ecs::System {
public:
    ecs::WorldRef world{this};
    ecs::SharedRef<GameState> state{this};
    ecs::FilterRef<ecs::Inc<MergeUnitEvent>> mergeEvents{this};
    ecs::PoolRef<MergeUnitEvent> merges{this};
    ecs::PoolRef<ViewComponent> views{this};
    ecs::PoolRef<PhysicsComponent> physics{this};
    ecs::PoolRef<Animable> animables{this};
    ecs::PoolRef<UnitTag> unitTags{this};
    ecs::PoolRef<Movable> movables{this};
    ecs::PoolRef<Targetable> targetables{this};
    ecs::PoolRef<HealthComponent> healths{this};
    ecs::PoolRef<ElementalComponent> elements{this};
    ecs::PoolRef<LevelComponent> levels{this};
    ecs::PoolRef<DamageComponent> damages{this};
    ecs::PoolRef<RangeUnitComponent> ranged{this};
    ecs::PoolRef<DroppingGoldComponent> droppingGold{this};

    // Where replaced models are parked, world units: far above the field, out of every view.
    engine::Vec3 _ebenya{0, 100, 0};
    // The new model starts at this fraction of its size and grows to it in kGrowSeconds.
    static constexpr float kGrowFrom = 0.6f;
    static constexpr float kGrowSeconds = 0.3f;

    void Run() override;

private:
    bool Merge(int survivor, int removed);  // false (after logging) when refused
    void RemoveMerged(int removed);
};

}  // namespace game
