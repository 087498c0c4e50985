/*
 * Finds a damage divider in two steps: the attacker's element picks a row method, which then
 * matches the defender's element. No state is kept, and results come from the header's constants,
 * so changing one constant moves every pair that uses it.
 */
#include "game/combat/elemental.h"

namespace game {

// Fire against Water gives 0.5, so 10 damage becomes 20; Fire against Fire gives 2, so 10 becomes
// 5. Swapping the arguments gives the same divider as long as both rows of a pair are changed
// together.
float Elemental::GetDamageDivider(ElementalType damageElemental, ElementalType healthElemental) {
    switch (damageElemental) {
        case ElementalType::Earth:
            return GetEarthDivider(healthElemental);
        case ElementalType::Air:
            return GetAirDivider(healthElemental);
        case ElementalType::Darkness:
            return GetDarknessDivider(healthElemental);
        case ElementalType::Fire:
            return GetFireDivider(healthElemental);
        case ElementalType::Water:
            return GetWaterDivider(healthElemental);
        // The defender is not looked at here, so even Darkness gets no doubled damage from an
        // unlisted attacker.
        default:
            return DEFAULT_MEDIUM_RESIST;
    }
}

float Elemental::GetEarthDivider(ElementalType h) {
    switch (h) {
        case ElementalType::Earth:
            return HIGH_RESIST;
        case ElementalType::Air:
        case ElementalType::Darkness:
            return LOW_RESIST;
        case ElementalType::Fire:
        case ElementalType::Water:
            return MEDIUM_RESIST;
        default:
            return DEFAULT_MEDIUM_RESIST;
    }
}

float Elemental::GetAirDivider(ElementalType h) {
    switch (h) {
        case ElementalType::Air:
            return HIGH_RESIST;
        case ElementalType::Earth:
        case ElementalType::Darkness:
            return LOW_RESIST;
        case ElementalType::Fire:
        case ElementalType::Water:
            return MEDIUM_RESIST;
        default:
            return DEFAULT_MEDIUM_RESIST;
    }
}

// The one row with no MEDIUM_RESIST pair: 8 damage becomes 4 against Darkness and 16 against the
// other four elements.
float Elemental::GetDarknessDivider(ElementalType h) {
    switch (h) {
        case ElementalType::Darkness:
            return HIGH_RESIST;
        case ElementalType::Earth:
        case ElementalType::Air:
        case ElementalType::Fire:
        case ElementalType::Water:
            return LOW_RESIST;
        default:
            return DEFAULT_MEDIUM_RESIST;
    }
}

// Fire and Water only tell Darkness, Fire and Water apart; Earth and Air fall through to the
// default divider, which equals MEDIUM_RESIST.
float Elemental::GetFireDivider(ElementalType h) {
    switch (h) {
        case ElementalType::Fire:
            return HIGH_RESIST;
        case ElementalType::Darkness:
        case ElementalType::Water:
            return LOW_RESIST;
        // Changing DEFAULT_MEDIUM_RESIST would also change Fire against Earth and Air, and
        // likewise in the Water row, whereas the Earth and Air rows name MEDIUM_RESIST for those
        // pairs.
        default:
            return DEFAULT_MEDIUM_RESIST;
    }
}

float Elemental::GetWaterDivider(ElementalType h) {
    switch (h) {
        case ElementalType::Water:
            return HIGH_RESIST;
        case ElementalType::Darkness:
        case ElementalType::Fire:
            return LOW_RESIST;
        default:
            return DEFAULT_MEDIUM_RESIST;
    }
}

}  // namespace game
