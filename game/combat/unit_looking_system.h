#pragma once
// At each fixed step, turns every fighting unit's main object to face its target: only the
// heading changes (the point looked at is the target's x and z at the unit's own height). A
// target whose object is gone is skipped.
//
// A unit whose object and target have not moved, and whose target is the same object, would
// face the same way it did at the last look: it is passed over from the transforms' version
// table and what the last look kept, without reading either transform.
#include <cstdint>
#include <vector>

#include "ecs/ecs.hpp"
#include "engine/core/math.h"
#include "game/combat/components.h"
#include "game/core/components.h"

namespace game {

class UnitLookingSystem : public ecs::System {
public:
    ecs::WorldRef world{this};
    ecs::FilterRef<ecs::Inc<UnitTag, ViewComponent, Targetable, InFightTag>, ecs::Exc<DeadTag>>
        units{this};
    ecs::PoolRef<ViewComponent> views{this};
    ecs::PoolRef<Targetable> targetables{this};

    void Run() override;

private:
    // The heading last worked out for a direction, per entity: in a standing fight a unit looks
    // the same way step after step, and working a heading out is most of what a look costs.
    // A cache of a function of `direction` alone, so an entry left by another unit of the
    // same id is merely worked out again.
    struct Heading {
        engine::Vec3 direction{0};            // normalised, flat; zero: none yet
        engine::Quat rotation{1, 0, 0, 0};    // LookRotation(direction), as setRotation takes it
        engine::Quat normalised{1, 0, 0, 0};  // what setRotation would store
    };
    static const Heading& HeadingFor(Heading& h, const engine::Vec3& direction);

    // What the last look of an entity saw, when the look's outcome depended on nothing but the
    // two poses and which object the target was: the places of its own and its target's
    // versions in the transforms' table, and the versions read there. A unit's main object is
    // set once, when it is built, so its own place stays its for the entity's life; an entry
    // left by an earlier entity of the same id (another generation) is not used.
    struct Seen {
        std::uint32_t selfSlot = 0;
        std::uint32_t targetSlot = 0;
        unsigned long long selfVersion = 0;  // 0: nothing kept, look again
        unsigned long long targetVersion = 0;
        unsigned long long targetId = 0;  // the target object's id
        std::uint32_t generation = 0;     // the entity's, as ecs::World::Pack gives it
    };
    // Both, side by side: a look reads what it saw and, when it must turn, the heading.
    struct Look {
        Seen seen;
        Heading heading;
    };
    std::vector<Look> looks_;  // by entity id, for every id the world has room for
};

}  // namespace game
