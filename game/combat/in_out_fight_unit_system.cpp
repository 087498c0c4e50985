/*
 * Compares each unit's detection list with its InFightTag, and adds or removes the tag only where
 * the two disagree.
 */
#include "game/combat/in_out_fight_unit_system.h"

namespace game {

void InOutFightUnitSystem::Run() {
    for (ecs::Entity unit : units) {
        const bool fighting = !targetables->Get(unit).EntitysInDetectionZone.empty();
        if (!fighting && inFight->Has(unit))
            inFight->Del(unit);
        else if (fighting && !inFight->Has(unit))
            inFight->Add(unit);
    }
}

}  // namespace game
