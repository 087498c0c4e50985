#include "game/combat/unit_looking_system.h"

#include "engine/scene/scene_object.h"

namespace game {

void UnitLookingSystem::Run() {
    // Room for every entity id, taken when the world has grown (as a spawn makes it do).
    if (headings_.size() < world->SlotCapacity()) headings_.resize(world->SlotCapacity());
    for (ecs::Entity unit : units) {
        engine::SceneObject* target = targetables->Get(unit).TargetObject;
        engine::SceneObject* self = views->Get(unit).GameObject;
        if (!target || !self) continue;
        engine::Transform& t = self->transform();
        const engine::Vec3 from = t.position();
        const engine::Vec3 to = target->transform().position();
        engine::Vec3 flat{to.x - from.x, 0, to.z - from.z};
        // Standing on the target's spot gives no heading; keep the current one.
        if (glm::dot(flat, flat) < 1e-10f) continue;
        const Heading& heading = HeadingFor(unit, glm::normalize(flat));
        // In a standing fight the heading is the one set at the last step. A unit's root has no
        // parent, so its world rotation is the local one setRotation would compare; this reads
        // it from the world pose position() has just brought in, not the rest of the transform.
        if (!t.parent() && t.rotation() == heading.normalised) continue;
        // A destroyed target turns nobody; asked only now, as facing it already turns nobody
        // either, and its flag is a memory read of its own.
        if (target->destroyPending()) continue;
        t.setRotation(heading.rotation);
    }
}

const UnitLookingSystem::Heading& UnitLookingSystem::HeadingFor(ecs::Entity unit,
                                                                const engine::Vec3& direction) {
    Heading& h = headings_[static_cast<size_t>(unit)];
    if (h.direction != direction) {
        h.direction = direction;
        h.rotation = engine::LookRotation(direction);
        h.normalised = glm::normalize(h.rotation);
    }
    return h;
}

}  // namespace game
