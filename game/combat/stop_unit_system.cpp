#include "game/combat/stop_unit_system.h"

#include <algorithm>

#include "engine/navigation/navigation.h"

namespace game {

void StopUnitSystem::Run() {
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
    // By entity id; ids are reused, so this stops growing once a battle has reached its size.
    if (static_cast<size_t>(unit) >= _cleared.size())
        _cleared.resize(std::max<size_t>(unit + 1, _cleared.size() * 2));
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
