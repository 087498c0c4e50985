#include "game/combat/stop_unit_system.h"

#include "engine/navigation/navigation.h"

namespace game {

void StopUnitSystem::Run() {
    // One record per entity place: grows with the world, never inside the loop.
    if (_cleared.size() < world->SlotCapacity()) _cleared.resize(world->SlotCapacity());
    for (ecs::Entity unit : units) {
        const Targetable& t = targetables->Get(unit);
        _enemyExistInDamageZone = !t.EntitysInMeleeZone.empty() || !t.EntitysInRangeZone.empty();
        _hasStoppedTag = stopped->Has(unit);
        if (_enemyExistInDamageZone) {
            if (!_hasStoppedTag) stopped->Add(unit);
            ClearPath(unit);
        } else if (_hasStoppedTag) {
            stopped->Del(unit);
        }
        _enemyExistInDamageZone = false;
        _hasStoppedTag = false;
    }
}

void StopUnitSystem::ClearPath(ecs::Entity unit) {
    const engine::ObjectRef<engine::NavMeshAgent>& ref = movables->Get(unit).NavMeshAgent;
    Cleared& c = _cleared[unit];
    // The object's id is never handed out again, so the same id is the same agent, and a freed
    // agent's stamp place reads a different stamp.
    if (c.agentObject != 0 && c.agentObject == ref.id() &&
        engine::NavMeshAgent::DestinationStampAt(c.destinationSlot) == c.stamp)
        return;
    engine::NavMeshAgent* agent = ref.get();
    if (!agent) {
        c = Cleared{};
        return;
    }
    agent->resetPath();
    c.agentObject = ref.id();
    c.destinationSlot = agent->destinationSlot();
    c.stamp = engine::NavMeshAgent::DestinationStampAt(c.destinationSlot);
}

}  // namespace game
