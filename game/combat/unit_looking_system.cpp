#include "game/combat/unit_looking_system.h"

#include "engine/scene/scene_object.h"

namespace game {

void UnitLookingSystem::Run() {
    for (ecs::Entity unit : units) {
        engine::SceneObject* target = targetables->Get(unit).TargetObject;
        engine::SceneObject* self = views->Get(unit).GameObject;
        if (!target || !self || target->destroyPending()) continue;
        engine::Transform& t = self->transform();
        const engine::Vec3 from = t.position();
        const engine::Vec3 to = target->transform().position();
        engine::Vec3 flat{to.x - from.x, 0, to.z - from.z};
        // Standing on the target's spot gives no heading; keep the current one.
        if (glm::dot(flat, flat) < 1e-10f) continue;
        t.setRotation(engine::LookRotation(glm::normalize(flat)));
    }
}

}  // namespace game
