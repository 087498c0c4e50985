#pragma once
// Content records: the monster catalogue, effect templates and interface configuration that
// designers edit in content/records/, and the plain records that hold the player's cards and
// settings (written to the save files by save_files.h). Their field lists are in records.cpp.
#include <array>
#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/core/vec.h"
#include "game/core/enums.h"
#include "game/core/monster_visuals.h"

namespace engine {
class Sprite;
class Template;
}  // namespace engine

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace game {

// One monster kind of the catalogue (content/records/monsters/<Name>.json). Stats are those of
// a level-1 unit; spawning doubles health, damage and bounty per level.
class MonsterStorage : public engine::Asset {
public:
    engine::Sprite* Sprite = nullptr;  // card picture
    int Cost = 0;                      // gold price of a level-1 unit
    MonstersID::Value MonsterID = MonstersID::Value::Default;
    float Damage = 0;
    float Health = 0;
    float MoveSpeed = 0;
    // Entry k holds the visuals of level k + 1.
    std::vector<MonsterVisualAndAnimations> VisualAndAnimations;
    std::vector<engine::Template*> Prefabs;  // copied along with every card made from it
    ElementalType Elemental = ElementalType::Default;

    static void Fields(engine::FieldList<MonsterStorage>& f);
};

// The monster catalogue. The position in `monster` is the catalogue index: entry 1 is the
// starting card, and GameSettings.MaxLevelRewardedCard indexes it for rewards.
class GetMonster : public engine::Asset {
public:
    engine::Template* MainMonsterPrefab = nullptr;  // common unit template a model goes into
    std::vector<MonsterStorage*> monster;

    static void Fields(engine::FieldList<GetMonster>& f);
};

// Death and merge effects by element.
struct ElementalEffects {
    engine::Template* DefaultElemental = nullptr;
    engine::Template* EarthElemental = nullptr;
    engine::Template* AirElemental = nullptr;
    engine::Template* DarknessElemental = nullptr;
    engine::Template* FireElemental = nullptr;
    engine::Template* WaterElemental = nullptr;

    // The element's template; DefaultElemental for Default and for any value outside the
    // enumeration.
    engine::Template* GetElementalEffect(ElementalType elementalType) const;

    static void Fields(engine::FieldList<ElementalEffects>& f);
};

struct MonstersEffects {
    engine::Template* SparkyExplosion = nullptr;
    engine::Template* TinkiThunderbolt = nullptr;
    engine::Template* SlevDebuff = nullptr;
    engine::Template* BableProtectionBuff = nullptr;

    static void Fields(engine::FieldList<MonstersEffects>& f);
};

struct OtherEffects {
    engine::Template* DroppingGold = nullptr;

    static void Fields(engine::FieldList<OtherEffects>& f);
};

// An effect the play scene builds ahead as it starts: `Count` instances of `Effect` wait
// parked, so that a battle's busiest moments find them built instead of building them mid-fight.
struct ReadyEffect {
    engine::Template* Effect = nullptr;
    int Count = 0;

    static void Fields(engine::FieldList<ReadyEffect>& f);
};

// Effect templates (content/records/EffectsPool.json).
class EffectsPool : public engine::Asset {
public:
    game::ElementalEffects ElementalEffects;
    game::MonstersEffects MonstersEffects;
    game::OtherEffects OtherEffects;
    std::vector<ReadyEffect> Ready;  // optional

    static void Fields(engine::FieldList<EffectsPool>& f);
};

// Builds the pool's Ready effects in `scene` (Scene::prepare). An entry without an effect, with
// a negative count, or whose effect cannot be kept (a component of it is not reusable) is an
// error in the log naming the entry; the rest are still built.
void PrepareReadyEffects(engine::Engine& engine, engine::Scene& scene, const EffectsPool& pool);

// Interface configuration (content/records/InterfaceConfigs.json). BiomsSprites,
// StartBiomTypes and StartBiomLevels are read in parallel by index.
class InterfaceConfigs : public engine::Asset {
public:
    std::vector<engine::Sprite*> collectionBackground;
    std::vector<engine::Sprite*> BiomsSprites;
    std::vector<BiomType> StartBiomTypes;
    std::vector<int> StartBiomLevels;  // scene build index at which each biome starts
    engine::Color CurrentPointColor{1, 1, 1, 1};
    engine::Color CompletePointColor{1, 1, 1, 1};
    engine::Color AnCompletePointColor{1, 1, 1, 1};

    static void Fields(engine::FieldList<InterfaceConfigs>& f);
};

// One biome of the level run, built by the biome panel at run time.
struct Biom {
    std::vector<int> BiomLevels;  // scene build indexes of the biome
    int StartBiomLevel = 0;
    game::BiomType BiomType = game::BiomType::Forest;
    engine::Sprite* BiomSprite = nullptr;
    engine::Sprite* NextBiomSprite = nullptr;
};

// ---- player records (saved) ----

// One card.
struct UnitData {
    int LevelCard = 0;  // upgrade level: 0 for a new card
    int UniqueID = 0;   // carried by every copy; 0 for every card the game makes
    MonstersID::Value MonsterID = MonstersID::Value::Default;  // Default: an empty deck slot
    float Damage = 0;                                          // of a level-1 unit
    float Health = 0;                                          // of a level-1 unit
    float MoveSpeed = 0;
    int Cost = 0;  // gold
    engine::Sprite* Sprite = nullptr;
    std::vector<MonsterVisualAndAnimations> VisualAndAnimations;
    std::vector<engine::Template*> Prefabs;
    ElementalType Elemental = ElementalType::Default;

    bool empty() const { return MonsterID == MonstersID::Value::Default; }

    static void Fields(engine::FieldList<UnitData>& f);
};

// The card built from a catalogue entry (a new card: LevelCard 0, UniqueID 0).
UnitData CardFromMonster(const MonsterStorage& m);

struct Collection {
    std::vector<UnitData> CollectionUnits;  // in collection order

    static void Fields(engine::FieldList<Collection>& f);
};

// Always three slots; a slot whose MonsterID is Default is empty.
struct Deck {
    static constexpr int kSlots = 3;
    std::array<UnitData, kSlots> DeckPlayer{};

    static void Fields(engine::FieldList<Deck>& f);
};

// Persisted settings and progress. A fresh record is all zero (what a settings file is read
// into); Defaults() gives the first-run values.
struct GameSettings {
    std::string GameVersion;       // application version that wrote the file
    int Level = 0;                 // next level to play, from 1
    int SceneNumber = 0;           // build index of the play scene to open at boot
    int TutorialStage = 0;         // Tutorial::Stage, 0 to 5
    bool BaseDeck = false;         // the starting card has been put into the deck
    int MaxLevelRewardedCard = 0;  // catalogue index that a new-card reward gives

    static GameSettings Defaults(const std::string& version);

    static void Fields(engine::FieldList<GameSettings>& f);
};

}  // namespace game
