#pragma once
// Puts every thunderbolt effect on its destination once: an effect not yet moved jumps there and
// is marked moved. It runs before CreateTinkiThunderboltEventSystem, so each bolt shows one
// frame at its start point and then one jump at its destination; nothing moves it after that.
//
// A moved effect whose instance has ended (its template's timed destroy) leaves its list, and a
// thunderbolt whose list is empty once its damage was raised is deleted: it has nothing left to
// move or show, and its hits were dealt before this system first saw it (DamagingEventSystem
// runs earlier in the same group, the frame after the bolt was made). So only the bolts still
// on screen are visited each frame, and a battle's entities do not grow with its bolts.
#include "ecs/ecs.hpp"
#include "game/abilities/components.h"

namespace game {

class MoveTinkiThunderboltEffectSystem : public ecs::System {
public:
    ecs::WorldRef world{this};
    ecs::PoolRef<ThunderboltComponent> thunderbolts{this};
    ecs::FilterRef<ecs::Inc<ThunderboltComponent>> bolts{this};

    void Run() override;
};

}  // namespace game
