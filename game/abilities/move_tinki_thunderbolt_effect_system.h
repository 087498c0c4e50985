#pragma once
// Puts every thunderbolt effect on its destination once: an effect not yet moved jumps there and
// is marked moved. It runs before CreateTinkiThunderboltEventSystem, so each bolt shows one
// frame at its start point and then one jump at its destination; nothing moves it after that.
// Every thunderbolt of the battle is visited every frame (their lists are short: one effect per
// chained unit plus one).
#include "ecs/ecs.hpp"
#include "game/abilities/components.h"

namespace game {

class MoveTinkiThunderboltEffectSystem : public ecs::System {
public:
    ecs::PoolRef<ThunderboltComponent> thunderbolts{this};
    ecs::FilterRef<ecs::Inc<ThunderboltComponent>> bolts{this};

    void Run() override;
};

}  // namespace game
