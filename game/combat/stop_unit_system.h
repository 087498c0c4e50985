#pragma once
// Stops every living unit on the field that has a body in its melee or range zone: it carries
// IsForcedStoppedTag (so it is no longer steered) and its path is cleared on every frame while a
// body is in reach. The tag goes as soon as both attack lists are empty.
#include <cstdint>
#include <vector>

#include "ecs/ecs.hpp"
#include "game/combat/components.h"
#include "game/core/components.h"

namespace game {

class StopUnitSystem : public ecs::System {
public:
    ecs::WorldRef world{this};
    ecs::FilterRef<ecs::Inc<Targetable, Movable, UnitTag>, ecs::Exc<DeadTag, OnBoardUnitTag>> units{
        this};
    ecs::PoolRef<Targetable> targetables{this};
    ecs::PoolRef<Movable> movables{this};
    ecs::PoolRef<IsForcedStoppedTag> stopped{this};

    // Scratch, for the unit being handled.
    bool _enemyExistInDamageZone = false;
    bool _hasStoppedTag = false;

    void Run() override;

private:
    // The last path this system cleared, per entity: whose agent (its object's id) and the
    // agent's destination stamp right after. Sized to the world's entity places by Run. While
    // the stamp is unchanged nobody has given the agent a destination since, so clearing again
    // would change nothing and the agent's own memory is not read.
    struct Cleared {
        unsigned long long agentObject = 0;  // 0: none
        std::uint32_t destinationSlot = 0;
        unsigned long long stamp = 0;
    };
    std::vector<Cleared> _cleared;
    void ClearPath(ecs::Entity unit);
};

}  // namespace game
