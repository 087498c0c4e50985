#pragma once
// The element table: how much of a hit a defender's element lets through. Damage is divided by
// the divider, so HIGH_RESIST (2) halves it and LOW_RESIST (0.5) doubles it. Rows are the
// attacker's element, one lookup each; a value outside Earth..Water on either side divides by
// DEFAULT_MEDIUM_RESIST.
//
//   attacker \ defender  Earth  Air  Darkness  Fire  Water
//   Earth                  2    0.5    0.5      1     1
//   Air                   0.5    2     0.5      1     1
//   Darkness              0.5   0.5     2      0.5   0.5
//   Fire                   1     1     0.5      2    0.5
//   Water                  1     1     0.5     0.5    2
#include "game/core/enums.h"

namespace game {

struct Elemental {
    static constexpr float HIGH_RESIST = 2.0f;
    static constexpr float MEDIUM_RESIST = 1.0f;
    static constexpr float LOW_RESIST = 0.5f;
    static constexpr float DEFAULT_MEDIUM_RESIST = 1.0f;

    static float GetDamageDivider(ElementalType damageElemental, ElementalType healthElemental);
    static float GetEarthDivider(ElementalType healthElemental);
    static float GetAirDivider(ElementalType healthElemental);
    static float GetDarknessDivider(ElementalType healthElemental);
    static float GetFireDivider(ElementalType healthElemental);
    static float GetWaterDivider(ElementalType healthElemental);
};

}  // namespace game
