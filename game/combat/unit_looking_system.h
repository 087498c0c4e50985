#pragma once
// At each fixed step, turns every fighting unit's main object to face its target: only the
// heading changes (the point looked at is the target's x and z at the unit's own height). A
// target whose object is gone is skipped.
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
    const Heading& HeadingFor(ecs::Entity unit, const engine::Vec3& direction);
    std::vector<Heading> headings_;  // by entity id, for every id the world has room for
};

}  // namespace game
