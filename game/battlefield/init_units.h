#pragma once
// Battle set-up, step 4 (initialisation only): the units placed in the scene by hand, one
// entity per active object carrying UnitTagMB. They follow a fixed recipe whatever the object
// says: 100 health, 10 damage, level 1, Fire, navigation speed 10; no board tag, no bounty, no
// kind marker and no health bar. They fight from the first frame of the fight.
//
// A unit object without its Rigidbody, Animator or NavMeshAgent is an error in the log naming
// the unit, the scene and what is missing; it gets no entity (the rest of the scene is built).
#include "ecs/ecs.hpp"
#include "game/battlefield/components.h"
#include "game/combat/components.h"
#include "game/core/components.h"
#include "game/core/game_state.h"

namespace game {

class InitUnits : public ecs::System {
public:
    static constexpr float kHealth = 100;
    static constexpr float kDamage = 10;
    static constexpr int kLevel = 1;
    static constexpr ElementalType kElement = ElementalType::Fire;
    static constexpr float kAgentSpeed = 10;  // units per second

    ecs::WorldRef world{this};
    ecs::SharedRef<GameState> state{this};
    ecs::PoolRef<ViewComponent> views{this};
    ecs::PoolRef<FractionComponent> fractions{this};
    ecs::PoolRef<PhysicsComponent> physics{this};
    ecs::PoolRef<Animable> animables{this};
    ecs::PoolRef<UnitTag> unitTags{this};
    ecs::PoolRef<Movable> movables{this};
    ecs::PoolRef<Targetable> targetables{this};
    ecs::PoolRef<HealthComponent> healths{this};
    ecs::PoolRef<ElementalComponent> elements{this};
    ecs::PoolRef<LevelComponent> levels{this};
    ecs::PoolRef<DamageComponent> damages{this};

    void Init() override;
};

}  // namespace game
