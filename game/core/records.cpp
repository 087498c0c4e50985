#include "game/core/records.h"

#include "engine/content/assets.h"

namespace game {

std::string MonsterName(MonstersID::Value id) {
    switch (id) {
        case MonstersID::Value::Default:
            return "Default";
        case MonstersID::Value::Vuvov:
            return "Vuvov";
        case MonstersID::Value::Tinki:
            return "Tinki";
        case MonstersID::Value::Sparky:
            return "Sparky";
        case MonstersID::Value::Bable:
            return "Bable";
        case MonstersID::Value::Slev:
            return "Slev";
    }
    return std::to_string(static_cast<int32_t>(id));
}

engine::Template* ElementalEffects::GetElementalEffect(ElementalType elementalType) const {
    switch (elementalType) {
        case ElementalType::Earth:
            return EarthElemental;
        case ElementalType::Air:
            return AirElemental;
        case ElementalType::Darkness:
            return DarknessElemental;
        case ElementalType::Fire:
            return FireElemental;
        case ElementalType::Water:
            return WaterElemental;
        default:
            return DefaultElemental;
    }
}

UnitData CardFromMonster(const MonsterStorage& m) {
    UnitData u;
    engine::CopyFields(m, u);  // every field the two share; LevelCard and UniqueID stay 0
    return u;
}

GameSettings GameSettings::Defaults(const std::string& version) {
    GameSettings s;
    s.GameVersion = version;
    s.Level = 1;
    s.SceneNumber = 1;
    s.TutorialStage = 0;
    s.BaseDeck = false;
    s.MaxLevelRewardedCard = 2;
    return s;
}

}  // namespace game
