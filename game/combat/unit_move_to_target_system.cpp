/*
 * Copies each target's current position into the agent's destination, passing over units whose
 * target object or agent reads null.
 */
#include "game/combat/unit_move_to_target_system.h"

#include "engine/navigation/navigation.h"
#include "engine/scene/scene_object.h"

namespace game {

void UnitMoveToTargetSystem::Run() {
    for (ecs::Entity unit : units) {
        const Targetable& t = targetables->Get(unit);
        if (t.TargetEntity == ecs::kNone || !t.TargetObject) continue;
        engine::NavMeshAgent* agent = movables->Get(unit).NavMeshAgent;
        if (!agent) continue;
        const engine::Vec3 p = t.TargetObject->transform().position();
        const engine::Vec3 d = agent->destination() - p;
        // Both sides are squared, so 1e-10 means a gap under 0.00001 units; rewriting for less
        // would disturb an unchanged path.
        if (glm::dot(d, d) < kSamePointSquared) continue;
        agent->setDestination(p);
    }
}

}  // namespace game
