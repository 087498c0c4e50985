#include "game/combat/unit_looking_system.h"

#include "engine/scene/scene_object.h"

namespace game {

using engine::Transform;

void UnitLookingSystem::Run() {
    // Room for every entity id, taken when the world has grown (as a spawn makes it do).
    if (looks_.size() < world->SlotCapacity()) looks_.resize(world->SlotCapacity());
    for (ecs::Entity unit : units) {
        const Targetable& aim = targetables->Get(unit);
        Look& look = looks_[static_cast<size_t>(unit)];
        Seen& seen = look.seen;
        const std::uint32_t generation = world->Pack(unit).generation;
        if (seen.selfVersion != 0 && seen.generation == generation &&
            seen.targetId == aim.TargetObject.id() &&
            Transform::VersionAt(seen.selfSlot) == seen.selfVersion &&
            Transform::VersionAt(seen.targetSlot) == seen.targetVersion)
            continue;
        seen.selfVersion = 0;  // kept again below where the outcome allows it
        engine::SceneObject* target = aim.TargetObject;
        engine::SceneObject* self = views->Get(unit).GameObject;
        if (!target || !self) continue;
        Transform& t = self->transform();
        const Transform& aimed = target->transform();
        const engine::Vec3 from = t.position();
        const engine::Vec3 to = aimed.position();
        // Both world poses are up to date now, so any later change to either, or above either,
        // gives it a new version: what is kept from here on tells every change.
        auto keep = [&] {
            seen = {t.versionSlot(), aimed.versionSlot(), t.version(), aimed.version(),
                    aim.TargetObject.id(), generation};
        };
        engine::Vec3 flat{to.x - from.x, 0, to.z - from.z};
        // Standing on the target's spot gives no heading; keep the current one.
        if (glm::dot(flat, flat) < 1e-10f) {
            keep();
            continue;
        }
        const Heading& heading = HeadingFor(look.heading, glm::normalize(flat));
        // In a standing fight the heading is the one set at the last step. A unit's root has no
        // parent, so its world rotation is the local one setRotation would compare; this reads
        // it from the world pose position() has just brought in, not the rest of the transform.
        if (!t.parent() && t.rotation() == heading.normalised) {
            keep();
            continue;
        }
        // A destroyed target turns nobody; asked only now, as facing it already turns nobody
        // either, and its flag is a memory read of its own. Nothing is kept: the target goes at
        // the end of this frame.
        if (target->destroyPending()) continue;
        t.setRotation(heading.rotation);
        // A root's pose changes only by changes made to it, and each of them gives it a new
        // version, so the one it has after this turn is kept although its world pose is out of
        // date. Under a parent the next look reads the poses again.
        if (!t.parent()) keep();
    }
}

const UnitLookingSystem::Heading& UnitLookingSystem::HeadingFor(Heading& h,
                                                                const engine::Vec3& direction) {
    if (h.direction != direction) {
        h.direction = direction;
        h.rotation = engine::LookRotation(direction);
        h.normalised = glm::normalize(h.rotation);
    }
    return h;
}

}  // namespace game
