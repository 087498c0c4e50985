#pragma once
// The one object every system of a play scene shares: the loaded save records, the editor-set
// asset records, the ids of the singleton entities, the three flags that choose which system
// groups run, the two gold purses and the registry of base entities. Built by EcsStartup on the
// scene's first frame (loading or creating the save files) and dropped with the scene.
#include <set>
#include <string>
#include <vector>

#include "ecs/fwd.hpp"
#include "game/core/records.h"

namespace engine {
class Engine;
template <class R>
class FieldList;
}  // namespace engine

namespace game {

class GameState {
public:
    static constexpr int NULL_ENTITY = -1;

    // The four scene arguments, then the engine the scene runs in (log, data folder, version,
    // content). Loads or creates the three save files and sets Tutorial::CurrentStage from the
    // settings. Never throws for a bad save: damaged files are reported in the log, set aside
    // and replaced by their backup or their defaults.
    GameState(ecs::World* world, GetMonster* monsterStorage, game::EffectsPool* effectsPool,
              game::InterfaceConfigs* interfaceConfigs, engine::Engine& engine);

    std::string savePathCollection;
    std::string savePathDeck;
    std::string savePathSettings;

    ecs::World* EcsWorld() const { return _ecsWorld; }
    void EcsWorld(ecs::World* world) { _ecsWorld = world; }

private:
    ecs::World* _ecsWorld;

public:
    GetMonster* _monsterStorage;
    game::EffectsPool* EffectsPool;
    game::InterfaceConfigs* InterfaceConfigs;
    game::Collection Collection;
    game::Deck Deck;
    GameSettings Settings;
    int InputEntity = NULL_ENTITY;
    int BoardEntity = NULL_ENTITY;
    int CameraEntity = NULL_ENTITY;
    int InterfaceEntity = NULL_ENTITY;
    int CurrentLevel = 1;
    bool isDrag = false;        // a card is being dragged in the hub
    bool inCollection = false;  // the collection panel is open
    // Memory for IsTarget lists: one list with room is added as each monster spawns and one is
    // taken when a unit is first chosen as a target, so that a unit first attacked late in a
    // battle takes no memory then. Not part of the game's state (not dumped).
    std::vector<std::vector<int>> AttackerListsAhead;
    // Which groups run (EcsStartup reads them as each step of the frame is reached).
    bool PreparedSystems = false;
    bool FightSystems = false;
    bool HubSystems = true;

    // ---- gold: amounts must be positive; the remove operations do not clamp at zero ----
    void AddPlayerGold(int value);
    void RevomePlayerGold(int value);
    void AddEnemyGold(int value);
    void RevomeEnemyGold(int value);
    int GetPlayerGold() const { return PlayerGold; }
    int GetEnemyGold() const { return EnemyGold; }
    // Refresh the coin texts through the interface entity's InterfaceComponent.Resources.
    void UpdatePlayerCoinInterface();
    void UpdateEnemyCoinInterface();

    // ---- base registry ----
    void SetPlayerBaseEntity(int baseEntity);
    int GetPlayerBaseEntity();
    void AddEnemyBaseEntity(int entity);
    // The first registered enemy base (not the active one), or NULL_ENTITY.
    int GetEnemyBaseEntity() const;
    // Moves the activation index on and puts ActivateEnemyBaseEvent on that base.
    void ActivateNextEnemyBase();
    const std::vector<int>& EnemyBases() const { return _enemyBaseEntity; }
    int CurrentActiveEnemyBaseIndex() const { return _currentActiveEnemyBaseInArray; }

    static bool isNullableEntity(int entity) { return entity == NULL_ENTITY; }

    // The engine the scene runs in (log, time, scene, assets) for systems and scripts.
    engine::Engine& engine() const { return *engine_; }

    // ---- save files (a write that fails is an error in the log; the old file stays) ----
    void SaveGameSetting();
    void SaveDeck();
    void SaveCollection();
    void Save();  // collection, then deck
    void LoadDeck();
    void LoadCollection();
    void LoadGame();

    // The snapshot's fields, in declared order (engine::WriteFields writes them). The world
    // shows as "world" (null when unset).
    static void Fields(engine::FieldList<GameState>& f);

private:
    void LoadOrCreate();
    // Defined in game_state.cpp, the only place that reads and writes the files: `apply` takes
    // the file's JSON, `record` is a record with a field list.
    template <class Apply>
    bool ReadWithRecovery(const std::string& path, const Apply& apply);
    template <class Record>
    void Write(const std::string& path, const Record& record);
    void LogWarnings(const std::string& path, const std::vector<std::string>& warnings);
    void UpdateCoinInterface(bool player);

    engine::Engine* engine_;
    int _playerBaseEntity = NULL_ENTITY;
    std::vector<int> _enemyBaseEntity;
    int _currentActiveEnemyBaseInArray = -1;
    int PlayerGold = 0;
    int EnemyGold = 0;
    // Damaged save files that could not be set aside: never written over.
    std::set<std::string> kept_;
};

}  // namespace game
