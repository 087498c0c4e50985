/*
 * Takes the disabled tag off each base in the filter and then deletes the event, so one request is
 * handled once.
 */
#include "game/combat/activate_enemy_base_event_system.h"

namespace game {

void ActivateEnemyBaseEventSystem::Run() {
    for (ecs::Entity base : activations) {
        disabled->Del(base);
        DeleteEvent(base);
    }
}

void ActivateEnemyBaseEventSystem::DeleteEvent(int eventEntity) {
    events->Del(eventEntity);
}

}  // namespace game
