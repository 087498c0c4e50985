/*
 * Keeps a play scene's shared state consistent while systems change it, and moves its three
 * records between memory and disk. Construction ends in a load: with no save file or backup
 * present the first-run records are written, otherwise LoadGame reads the settings, then the deck,
 * then the collection. Reads pass through ReadWithRecovery and record writes through Write; the
 * two share kept_, the paths that must not be overwritten. Gold changes update the purse first and
 * then ask the interface to redraw, while the base registry activates enemy bases in the order
 * they were added.
 */
#include "game/core/game_state.h"

#include <nlohmann/json.hpp>

#include "game/core/resources_mb.h"

#include <fmt/core.h>

#include <filesystem>

#include "engine/content/assets.h"
#include "engine/runtime/engine.h"
#include "game/core/components.h"
#include "game/core/interface_component.h"
#include "game/core/save_files.h"
#include "game/core/tutorial.h"

namespace game {

using engine::Json;

GameState::GameState(ecs::World* world, GetMonster* monsterStorage, game::EffectsPool* effectsPool,
                     game::InterfaceConfigs* interfaceConfigs, engine::Engine& engine)
    : savePathCollection(engine.app().dataPath + kCollectionFile),
      savePathDeck(engine.app().dataPath + kDeckFile),
      savePathSettings(engine.app().dataPath + kSettingsFile),
      _ecsWorld(world),
      _monsterStorage(monsterStorage),
      EffectsPool(effectsPool),
      InterfaceConfigs(interfaceConfigs),
      engine_(&engine) {
    LoadOrCreate();
}

// ---- gold ----

void GameState::AddPlayerGold(int value) {
    if (value <= 0) {
        engine_->log().error("Trying to added minus value for PlayerGold!");
        return;
    }
    PlayerGold += value;
    UpdatePlayerCoinInterface();
}

void GameState::RevomePlayerGold(int value) {
    if (value <= 0) {
        engine_->log().error("Trying to remove minus value for PlayerGold!");
        return;
    }
    // With 20 in the purse, removing 30 leaves -10, so a caller that must not overspend compares
    // with GetPlayerGold first.
    PlayerGold -= value;
    UpdatePlayerCoinInterface();
}

void GameState::AddEnemyGold(int value) {
    if (value <= 0) {
        engine_->log().error("Trying to added minus value for EnemyGold!");
        return;
    }
    EnemyGold += value;
    UpdateEnemyCoinInterface();
}

void GameState::RevomeEnemyGold(int value) {
    if (value <= 0) {
        engine_->log().error("Trying to remove minus value for EnemyGold!");
        return;
    }
    EnemyGold -= value;
    UpdateEnemyCoinInterface();
}

void GameState::UpdatePlayerCoinInterface() {
    UpdateCoinInterface(true);
}
void GameState::UpdateEnemyCoinInterface() {
    UpdateCoinInterface(false);
}

// Follows the chain world, InterfaceEntity, InterfaceComponent, Resources, and stops with an error
// at the first missing link. Gold that was already booked is not rolled back; only the text stays
// as it was.
void GameState::UpdateCoinInterface(bool player) {
    const char* purse = player ? "PlayerGold" : "EnemyGold";
    if (!_ecsWorld || isNullableEntity(InterfaceEntity) ||
        !_ecsWorld->GetPool<InterfaceComponent>().Has(InterfaceEntity)) {
        engine_->log().error(fmt::format(
            "GameState: {} changed but there is no interface entity with an InterfaceComponent "
            "(InterfaceEntity = {}), so the coin text is not refreshed; the interface set-up "
            "(InitInterface) creates it",
            purse, InterfaceEntity));
        return;
    }
    auto& ui = _ecsWorld->GetPool<InterfaceComponent>().Get(InterfaceEntity);
    if (!ui.Resources) {
        engine_->log().error(fmt::format(
            "GameState: {} changed but InterfaceComponent.Resources of entity {} is not set, so "
            "the coin text is not refreshed; give the interface a ResourcesMB",
            purse, InterfaceEntity));
        return;
    }
    if (player)
        ui.Resources->UpdatePlayerCoinAmount();
    else
        ui.Resources->UpdateEnemyCoinAmount();
}

// ---- base registry ----

void GameState::SetPlayerBaseEntity(int baseEntity) {
    // A negative id also clears a base registered earlier, so after a bad call GetPlayerBaseEntity
    // reports -1 instead of the old base.
    if (baseEntity < 0) {
        _playerBaseEntity = NULL_ENTITY;
        engine_->log().error("Write incorrect number for PlayerBaseEntity. Value was match to -1");
        return;
    }
    _playerBaseEntity = baseEntity;
}

int GameState::GetPlayerBaseEntity() {
    if (_playerBaseEntity == NULL_ENTITY)
        engine_->log().error("Get nullable value (-1) for PlayerBaseEntity.");
    return _playerBaseEntity;
}

void GameState::AddEnemyBaseEntity(int entity) {
    // The order of registration is the order of activation. Ids are neither checked nor compared,
    // so adding one twice gives it two places in the sequence.
    _enemyBaseEntity.push_back(entity);
    engine_->log().info(fmt::format("Добавили базу в BattleState: {}", entity));
}

int GameState::GetEnemyBaseEntity() const {
    return _enemyBaseEntity.empty() ? NULL_ENTITY : _enemyBaseEntity.front();
}

void GameState::ActivateNextEnemyBase() {
    // The index starts at -1, so the first call picks element 0. With two bases registered, the
    // second call picks element 1 and a third logs the error and leaves the index at 1.
    const int next = _currentActiveEnemyBaseInArray + 1;
    if (next >= static_cast<int>(_enemyBaseEntity.size())) {
        engine_->log().error(fmt::format(
            "GameState: ActivateNextEnemyBase: there is no enemy base at index {} ({} "
            "registered); a play scene needs one more enemy base object (BaseTagMB with "
            "isFriendly false)",
            next, _enemyBaseEntity.size()));
        return;
    }
    const int base = _enemyBaseEntity[size_t(next)];
    if (!_ecsWorld || !_ecsWorld->IsAlive(base)) {
        engine_->log().error(fmt::format(
            "GameState: ActivateNextEnemyBase: enemy base entity {} (index {}) no longer exists",
            base, next));
        return;
    }
    // The index moves only once the base is known to exist, so a refused call leaves
    // CurrentActiveEnemyBaseIndex as it was.
    _currentActiveEnemyBaseInArray = next;
    auto& events = _ecsWorld->GetPool<ActivateEnemyBaseEvent>();
    if (!events.Has(base)) events.Add(base);
}

// ---- save files ----

namespace {

bool Exists(const std::string& path) {
    std::error_code ec;
    // The error_code overload reports a file system error as false instead of throwing, so a path
    // that cannot be examined counts as absent.
    return std::filesystem::exists(path, ec);
}

}  // namespace

// Reads a save file through `apply`, falling back to its backup. A damaged file is reported and
// set aside (never deleted); a missing one with a good backup is restored from it. True when
// some good copy was applied; false leaves the record to its defaults (logged).
template <class Apply>
bool GameState::ReadWithRecovery(const std::string& path, const Apply& apply) {
    // The steps run in a fixed order: main file, backup, setting aside, restoring. `apply` can run
    // twice, first on the main file and then on the backup, so it must cope with leftovers of an
    // attempt that threw.
    engine::Log& log = engine_->log();
    const bool present = Exists(path);
    if (present) {
        try {
            apply(ReadSaveJson(path));
            return true;
        } catch (const SaveError& e) {
            log.error(e.what());
        } catch (const std::exception& e) {
            log.error("save file '" + path + "' does not hold the expected record: " + e.what());
        }
    }

    const auto bak = BackupPath(path);
    // The bytes are kept so that the restored file is an exact copy of the backup rather than the
    // record written out anew.
    std::vector<uint8_t> bakBytes;
    bool bakGood = false;
    if (Exists(bak.string())) {
        try {
            bakBytes = ReadFileBytes(bak);
            apply(ParseSaveBytes(bakBytes, bak.string()));
            // Set only after `apply` has returned, so a backup that parses but does not fit the
            // record is not copied over the main file.
            bakGood = true;
        } catch (const std::exception& e) {
            log.error("backup '" + bak.string() + "' cannot be used either: " + e.what());
        }
    }
    if (present) {
        // This has to happen before WriteSaveBytes below, which would otherwise replace the
        // damaged file. An empty result means the file is still in its place.
        const auto aside = SetAside(path);
        if (aside.empty()) {
            // Writing now would destroy the only copy of what the damaged file holds.
            kept_.insert(path);
            log.error("save file '" + path +
                      "' could not be moved aside (no free '.damaged' name), so it is kept in "
                      "place and will not be written over; move it and its '.damaged' files "
                      "away to save this record again");
        } else {
            log.warning("the damaged save file '" + path + "' is kept as '" + aside.string() + "'");
        }
    }
    if (bakGood) {
        if (!kept_.count(path)) {
            try {
                WriteSaveBytes(path, bakBytes);
            } catch (const SaveError& e) {
                // A failed restore does not change the result: the record was applied from the
                // backup, so true is returned all the same.
                log.error(e.what());
            }
        }
        log.warning("save file '" + path + "' " + (present ? "" : "was missing; it is ") +
                    "restored from its backup '" + bak.string() + "'");
        return true;
    }
    if (present) log.warning("save file '" + path + "' starts again from its defaults");
    return false;
}

template <class Record>
void GameState::Write(const std::string& path, const Record& record) {
    if (kept_.count(path)) {
        engine_->log().error("save file '" + path +
                             "' is not written: it holds a damaged save that could not be "
                             "moved aside; move it and its '.damaged' files away to save again");
        return;
    }
    Json j = game::ToJson(record);
    std::vector<std::string> mended;
    // MendNumbers works on the JSON made from the record, not on the record itself, which is const
    // here. It is given the file name without folder or extension, so a path ending in
    // `saves/deck.json` would be passed as `deck`.
    MendNumbers(j, std::filesystem::path(path).stem().string(), mended);
    LogWarnings(path, mended);
    try {
        WriteSaveFile(path, SaveText(j));
    } catch (const SaveError& e) {
        engine_->log().error(std::string(e.what()) +
                             "; the previous save is kept (check that the data folder is "
                             "writable and has free space)");
    }
}

void GameState::LogWarnings(const std::string& path, const std::vector<std::string>& warnings) {
    for (auto& w : warnings) engine_->log().warning("save file '" + path + "': " + w);
}

void GameState::SaveGameSetting() {
    Write(savePathSettings, Settings);
}
void GameState::SaveDeck() {
    Write(savePathDeck, Deck);
}
void GameState::SaveCollection() {
    Write(savePathCollection, Collection);
}

void GameState::Save() {
    // The settings are not part of this; a change to them needs its own SaveGameSetting call.
    SaveCollection();
    SaveDeck();
}

void GameState::LoadDeck() {
    std::vector<std::string> warnings;
    const bool ok = ReadWithRecovery(savePathDeck, [&](const Json& j) {
        // A second run on the backup starts with an empty list, so complaints about the rejected
        // main file are not mixed in.
        warnings.clear();
        FromJson(j, Deck, engine_->assets(), warnings);
    });
    LogWarnings(savePathDeck, warnings);
    if (!ok) {
        // An empty deck gets its starting card again.
        Deck = game::Deck{};
        // The flag changes in memory only and reaches the disk at the next SaveGameSetting.
        // LoadGame therefore has to assign Settings before it calls LoadDeck, or the assignment
        // would undo this.
        Settings.BaseDeck = false;
        SaveDeck();
    }
}

void GameState::LoadCollection() {
    std::vector<std::string> warnings;
    const bool ok = ReadWithRecovery(savePathCollection, [&](const Json& j) {
        warnings.clear();
        FromJson(j, Collection, engine_->assets(), warnings);
    });
    LogWarnings(savePathCollection, warnings);
    if (!ok) {
        Collection = game::Collection{};
        SaveCollection();
    }
}

void GameState::LoadGame() {
    const std::string& version = engine_->app().version;
    // Members another version's file lacks keep the first-run values; a file without a version
    // counts as another version's.
    GameSettings loaded;
    std::vector<std::string> warnings;
    // Taken before ReadWithRecovery, which can move the file aside or bring it back and so change
    // the answer.
    const bool present = Exists(savePathSettings);
    const bool ok = ReadWithRecovery(savePathSettings, [&](const Json& j) {
        // Each attempt fills its own object, and `loaded` is set only after FromJson returns, so a
        // half-read main file cannot leak into the values taken from the backup.
        GameSettings fresh = GameSettings::Defaults("");
        warnings.clear();
        FromJson(j, fresh, warnings);
        loaded = fresh;
    });
    LogWarnings(savePathSettings, warnings);
    if (!ok) {
        if (!present)
            engine_->log().warning(
                "save file '" + savePathSettings +
                "' is missing and has no good backup; the settings start from their defaults "
                "while the deck and the collection are loaded as they are");
        loaded = GameSettings::Defaults(version);
        Settings = loaded;
        SaveGameSetting();
    }
    if (loaded.GameVersion != version) {
        // Progress is kept across versions; the file takes the new version at its next write.
        engine_->log().info("save file '" + savePathSettings + "' was written by version '" +
                            loaded.GameVersion + "'; its progress is kept under version '" +
                            version + "'");
        loaded.GameVersion = version;
    }
    Settings = loaded;
    CurrentLevel = Settings.Level;
    // LoadDeck and LoadCollection restore a missing file from its backup, else write the
    // current (empty) record.
    LoadDeck();
    LoadCollection();
    Tutorial::LoadCurrentStage(Settings.TutorialStage);
}

void GameState::LoadOrCreate() {
    // A first run is a data folder holding none of the three files nor their backups: a lone
    // deck or collection (for instance after a crash while the settings were being set aside)
    // is a player's progress and is loaded, never replaced by empty records.
    bool any = false;
    // Backups count too, so a folder with just one backup goes to LoadGame, where ReadWithRecovery
    // can restore it.
    for (const std::string* p : {&savePathSettings, &savePathDeck, &savePathCollection})
        any = any || Exists(*p) || Exists(BackupPath(*p).string());
    if (!any) {
        // First run. Tutorial::CurrentStage keeps its value (0 in a fresh process).
        Settings = GameSettings::Defaults(engine_->app().version);
        // Collection and Deck are still as constructed here. If the process stops between these
        // writes, the next start finds the settings file and goes through LoadGame, which writes
        // whatever records are still missing.
        SaveGameSetting();
        SaveCollection();
        SaveDeck();
        return;
    }
    LoadGame();
}

// Lists members for the dump in declaration order; each call returns something that can be called
// again, hence the chain. AttackerListsAhead, engine_ and kept_ are left out.
void GameState::Fields(engine::FieldList<GameState>& f) {
    f("savePathCollection", &GameState::savePathCollection)("savePathDeck",
                                                            &GameState::savePathDeck)(
        "savePathSettings", &GameState::savePathSettings);
    f.shown("_ecsWorld",
            [](const GameState& s) { return s._ecsWorld ? Json("world") : Json(nullptr); });
    f("_monsterStorage", &GameState::_monsterStorage)("EffectsPool", &GameState::EffectsPool)(
        "InterfaceConfigs", &GameState::InterfaceConfigs)("Collection", &GameState::Collection)(
        "Deck", &GameState::Deck)("Settings", &GameState::Settings)(
        "InputEntity", &GameState::InputEntity)("BoardEntity", &GameState::BoardEntity)(
        "CameraEntity", &GameState::CameraEntity)("InterfaceEntity", &GameState::InterfaceEntity)(
        "CurrentLevel", &GameState::CurrentLevel)("isDrag", &GameState::isDrag)(
        "inCollection", &GameState::inCollection)("PreparedSystems", &GameState::PreparedSystems)(
        "FightSystems", &GameState::FightSystems)("HubSystems", &GameState::HubSystems)(
        "_playerBaseEntity", &GameState::_playerBaseEntity)(
        "_enemyBaseEntity", &GameState::_enemyBaseEntity)(
        "_currentActiveEnemyBaseInArray", &GameState::_currentActiveEnemyBaseInArray)(
        "PlayerGold", &GameState::PlayerGold)("EnemyGold", &GameState::EnemyGold);
}

}  // namespace game
