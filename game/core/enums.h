#pragma once
// The enumerations every part of the game shares. Values are stored in saves and content as
// their integers, so never renumber them.
#include <cstdint>
#include <string>

namespace game {

// Holder of the monster kinds; the member names are also the names shown on cards.
struct MonstersID {
    enum class Value : int32_t {
        Default = 0,  // no monster: an empty deck slot
        Vuvov = 1,
        Tinki = 2,
        Sparky = 3,
        Bable = 4,
        Slev = 5,
    };
};

enum class ElementalType : int32_t {
    Default = 0,  // no element
    Earth = 1,
    Air = 2,
    Darkness = 3,
    Fire = 4,
    Water = 5,
};

// Biomes of the level run; there is deliberately no 0 member.
enum class BiomType : int32_t {
    Forest = 1,
    Desert = 2,
    DarkForest = 3,
};

// "Vuvov", "Tinki", ...; "Default" for Default; the number as text for a value outside the
// enumeration (a save written by a newer build).
std::string MonsterName(MonstersID::Value id);

}  // namespace game
