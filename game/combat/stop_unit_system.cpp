#include "game/combat/stop_unit_system.h"

#include "engine/navigation/navigation.h"

namespace game {

void StopUnitSystem::Run() {
    for (ecs::Entity unit : units) {
        const Targetable& t = targetables->Get(unit);
        _enemyExistInDamageZone = !t.EntitysInMeleeZone.empty() || !t.EntitysInRangeZone.empty();
        _hasStoppedTag = stopped->Has(unit);
        if (_enemyExistInDamageZone) {
            if (!_hasStoppedTag) stopped->Add(unit);
            if (engine::NavMeshAgent* agent = movables->Get(unit).NavMeshAgent) agent->resetPath();
        } else if (_hasStoppedTag) {
            stopped->Del(unit);
        }
        _enemyExistInDamageZone = false;
        _hasStoppedTag = false;
    }
}

}  // namespace game
