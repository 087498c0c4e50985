#pragma once
// Battle set-up, step 3 (initialisation only): one entity per active object carrying BaseTagMB,
// in scene order. Every base gets ViewComponent, BaseTag, HealthComponent (BaseHealth, both
// values), FractionComponent, Animable and GoldAddingComponent; the friendly base also its model
// (first BaseModelMB in its hierarchy, flattened by DoBaseSoSmall) and becomes the player base;
// enemy bases get DisabledBaseTag and are registered in scene order, which is their activation
// order. A base with squads gets a MonsterSpawner at squad 0. Then the progress bar shows both
// sides' starting health and the first enemy base is activated.
//
// A battle scene needs exactly one friendly base and at least one enemy base. A scene without
// one of them is an error in the log naming the scene; the steps that need the missing side
// (progress bar, activation) are skipped. With two friendly bases the later one in scene order
// is the player base (a warning names both).
#include "ecs/ecs.hpp"
#include "game/battlefield/components.h"
#include "game/core/components.h"
#include "game/core/game_state.h"

namespace game {

class InitBase : public ecs::System {
public:
    ecs::WorldRef world{this};
    ecs::SharedRef<GameState> state{this};
    ecs::PoolRef<ViewComponent> views{this};
    ecs::PoolRef<BaseTag> baseTags{this};
    ecs::PoolRef<HealthComponent> healths{this};
    ecs::PoolRef<FractionComponent> fractions{this};
    ecs::PoolRef<Animable> animables{this};
    ecs::PoolRef<GoldAddingComponent> goldAdding{this};
    ecs::PoolRef<DisabledBaseTag> disabled{this};
    ecs::PoolRef<MonsterSpawner> spawners{this};

    void Init() override;
};

}  // namespace game
