/*
 * Gives each record a list that pairs field names with members, so that engine code can walk a
 * record without knowing its type, and adds the few functions that work on filled records.
 * CardFromMonster depends directly on two of those lists: it copies the fields that MonsterStorage
 * and UnitData have in common. PrepareReadyEffects takes the Ready entries of an EffectsPool and
 * has the scene build them, logging the entries that fail. The other functions are plain lookups
 * and the first-run settings.
 */
#include "game/core/records.h"

#include <fmt/core.h>

#include <exception>

#include "engine/animation/animator.h"
#include "engine/content/assets.h"
#include "engine/content/fields.h"
#include "engine/content/template.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/ui/sprite.h"

namespace game {

// Each call on `f` registers one field and returns something callable again, which is why the
// pairs can be chained in one statement.
void MonsterVisualAndAnimations::Fields(engine::FieldList<MonsterVisualAndAnimations>& f) {
    f("Name", &MonsterVisualAndAnimations::Name)("Avatar", &MonsterVisualAndAnimations::Avatar)(
        "RuntimeAnimatorController", &MonsterVisualAndAnimations::RuntimeAnimatorController)(
        "ModelPrefab", &MonsterVisualAndAnimations::ModelPrefab);
}

// All nine fields here also appear in UnitData's list, and CardFromMonster relies on that. A new
// stat that cards must carry has to be added to both lists.
void MonsterStorage::Fields(engine::FieldList<MonsterStorage>& f) {
    f("Sprite", &MonsterStorage::Sprite)("Cost", &MonsterStorage::Cost)(
        "MonsterID", &MonsterStorage::MonsterID)("Damage", &MonsterStorage::Damage)(
        "Health", &MonsterStorage::Health)("MoveSpeed", &MonsterStorage::MoveSpeed)(
        "VisualAndAnimations", &MonsterStorage::VisualAndAnimations)(
        "Prefabs", &MonsterStorage::Prefabs)("Elemental", &MonsterStorage::Elemental);
}

void GetMonster::Fields(engine::FieldList<GetMonster>& f) {
    f("MainMonsterPrefab", &GetMonster::MainMonsterPrefab)("monster", &GetMonster::monster);
}

void ElementalEffects::Fields(engine::FieldList<ElementalEffects>& f) {
    f("DefaultElemental", &ElementalEffects::DefaultElemental)("EarthElemental",
                                                               &ElementalEffects::EarthElemental)(
        "AirElemental", &ElementalEffects::AirElemental)("DarknessElemental",
                                                         &ElementalEffects::DarknessElemental)(
        "FireElemental", &ElementalEffects::FireElemental)("WaterElemental",
                                                           &ElementalEffects::WaterElemental);
}

void MonstersEffects::Fields(engine::FieldList<MonstersEffects>& f) {
    f("SparkyExplosion", &MonstersEffects::SparkyExplosion)("TinkiThunderbolt",
                                                            &MonstersEffects::TinkiThunderbolt)(
        "SlevDebuff", &MonstersEffects::SlevDebuff)("BableProtectionBuff",
                                                    &MonstersEffects::BableProtectionBuff);
}

void OtherEffects::Fields(engine::FieldList<OtherEffects>& f) {
    f("DroppingGold", &OtherEffects::DroppingGold);
}

void ReadyEffect::Fields(engine::FieldList<ReadyEffect>& f) {
    f("Effect", &ReadyEffect::Effect)("Count", &ReadyEffect::Count);
}

// The first three fields are nested records with Fields lists of their own, so a new effect in one
// of those groups is registered in the group's list, not here.
void EffectsPool::Fields(engine::FieldList<EffectsPool>& f) {
    f("ElementalEffects", &EffectsPool::ElementalEffects)(
        "MonstersEffects", &EffectsPool::MonstersEffects)(
        "OtherEffects", &EffectsPool::OtherEffects)("Ready", &EffectsPool::Ready);
}

// An entry added to BiomsSprites, StartBiomTypes or StartBiomLevels needs its counterpart at the
// same index in the other two.
void InterfaceConfigs::Fields(engine::FieldList<InterfaceConfigs>& f) {
    f("collectionBackground", &InterfaceConfigs::collectionBackground)(
        "BiomsSprites", &InterfaceConfigs::BiomsSprites)(
        "StartBiomTypes", &InterfaceConfigs::StartBiomTypes)("StartBiomLevels",
                                                             &InterfaceConfigs::StartBiomLevels)(
        "CurrentPointColor", &InterfaceConfigs::CurrentPointColor)(
        "CompletePointColor", &InterfaceConfigs::CompletePointColor)(
        "AnCompletePointColor", &InterfaceConfigs::AnCompletePointColor);
}

// LevelCard and UniqueID have no counterpart in MonsterStorage; the remaining nine fields do,
// though listed in another order.
void UnitData::Fields(engine::FieldList<UnitData>& f) {
    f("LevelCard", &UnitData::LevelCard)("UniqueID", &UnitData::UniqueID)(
        "MonsterID", &UnitData::MonsterID)("Damage", &UnitData::Damage)(
        "Health", &UnitData::Health)("MoveSpeed", &UnitData::MoveSpeed)("Cost", &UnitData::Cost)(
        "Sprite", &UnitData::Sprite)("VisualAndAnimations", &UnitData::VisualAndAnimations)(
        "Prefabs", &UnitData::Prefabs)("Elemental", &UnitData::Elemental);
}

void Collection::Fields(engine::FieldList<Collection>& f) {
    f("CollectionUnits", &Collection::CollectionUnits);
}

void Deck::Fields(engine::FieldList<Deck>& f) {
    f("DeckPlayer", &Deck::DeckPlayer);
}

void GameSettings::Fields(engine::FieldList<GameSettings>& f) {
    f("GameVersion", &GameSettings::GameVersion)("Level", &GameSettings::Level)(
        "SceneNumber", &GameSettings::SceneNumber)("TutorialStage", &GameSettings::TutorialStage)(
        "BaseDeck", &GameSettings::BaseDeck)("MaxLevelRewardedCard",
                                             &GameSettings::MaxLevelRewardedCard);
}

// An id that matches no case leaves the switch and is returned as its decimal number, so a value
// of 42 without a case gives "42".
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

// The chosen member is returned as it is: if FireElemental is null, Fire gives null and does not
// fall back to DefaultElemental.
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

// Stats are copied unscaled, so they stay those of a level-1 unit. An entry whose MonsterID is
// Default yields a card that empty() reports as an empty slot.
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
    // Catalogue entry 1 is the starting card, so rewards begin with the entry after it.
    s.MaxLevelRewardedCard = 2;
    return s;
}

// Entries are handled independently. With counts 4, -1 and 2, the first and third are still
// prepared and the second only logs an error.
void PrepareReadyEffects(engine::Engine& engine, engine::Scene& scene, const EffectsPool& pool) {
    for (size_t i = 0; i < pool.Ready.size(); ++i) {
        const ReadyEffect& r = pool.Ready[i];
        const std::string where = fmt::format("EffectsPool '{}': Ready[{}]", pool.id(), i);
        // Both tests must come before the prepare call: it dereferences Effect, and casting a
        // count of -1 to size_t would ask for an enormous number of instances. If both are wrong,
        // only the missing effect is reported.
        if (!r.Effect || r.Count < 0) {
            engine.log().error(fmt::format(
                "{} {}, so nothing is built ahead for it; give it an Effect template and a Count "
                "of 0 or more",
                where, r.Effect ? fmt::format("has the count {}", r.Count) : "names no effect"));
            continue;
        }
        // Declared outside the try block so that the check after it can read the result.
        size_t parked = 0;
        try {
            parked = scene.prepare(*r.Effect, static_cast<size_t>(r.Count));
        } catch (const std::exception& e) {
            engine.log().error(fmt::format("{}: effect '{}' could not be built ahead: {}", where,
                                           r.Effect->id(), e.what()));
            // Without this, parked would still be 0 and a positive Count would log a second,
            // misleading error for the same entry.
            continue;
        }
        // A Count of 0 asks for nothing, so zero parked instances is an error only when some were
        // requested.
        if (r.Count > 0 && parked == 0)
            engine.log().error(fmt::format(
                "{}: effect '{}' cannot be kept ready, as one of its components cannot be reused "
                "(a script that does not say so); it is built when it plays instead",
                where, r.Effect->id()));
    }
}

}  // namespace game
