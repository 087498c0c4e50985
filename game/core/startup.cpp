/*
 * Turns saved progress into a running play scene and drives that scene's systems. GameStart reads
 * the settings, or their backup, only far enough to choose a build index. EcsStartup then creates
 * the world, the state that points at it and the groups that refer to both, fills the groups,
 * injects them and initialises them. Per-frame callbacks run the groups according to flags in the
 * shared state, which the systems themselves may flip. Tear-down goes the other way: groups first,
 * then the world.
 */
#include "game/core/startup.h"

#include <nlohmann/json.hpp>

#include <fmt/core.h>

#include "engine/runtime/engine.h"
#include "game/core/save_files.h"
#include "game/core/tutorial.h"

namespace game {

// ---- GameStart ----

void GameStart::OnCreate() {
    // The path has to be in place before Start calls Load, which also derives the backup's path
    // from it.
    savePathSettings = engine().app().dataPath + kSettingsFile;
}

void GameStart::Load() {
    auto& log = engine().log();
    std::error_code ec;
    const std::string backup = BackupPath(savePathSettings).string();
    // A backup without a settings file still counts as earlier progress, so only the absence of
    // both is taken as a first run.
    if (!std::filesystem::exists(savePathSettings, ec) && !std::filesystem::exists(backup, ec)) {
        engine().loadScene(1);  // first run
        return;
    }
    // Read without the version check: that happens when the play scene builds its GameState.
    // A damaged or missing file is not reported here: the GameState reports it once, sets it
    // aside and restores the same backup this read falls back to.
    GameSettings settings = GameSettings::Defaults("");
    std::string from;
    for (const std::string& file : {savePathSettings, backup}) {
        if (!std::filesystem::exists(file, ec)) continue;
        try {
            // Parsing into a copy keeps a file that throws halfway from leaving partly read values
            // behind for the next attempt.
            GameSettings read = settings;
            std::vector<std::string> mended;  // the GameState reports them
            FromJson(ReadSaveJson(file), read, mended);
            settings = read;
            from = file;
            break;
        } catch (const std::exception&) {
        }
    }
    int scene = settings.SceneNumber;
    // An empty name here means that neither file could be read, so the scene number in the
    // defaults is not used.
    if (from.empty()) {
        // With four scenes in the build list, 1 to 3 are accepted; 0 and 4 are logged and replaced
        // by 1.
        scene = 1;
    } else if (scene < 1 || scene >= engine().sceneCountInBuildSettings()) {
        log.error(fmt::format(
            "boot: save file '{}' names scene {}, which is not a play scene of the build list "
            "(1 to {}); opening scene 1",
            from, scene, engine().sceneCountInBuildSettings() - 1));
        scene = 1;
    }
    engine().loadScene(scene);
}

// ---- EcsStartup ----

const char* GroupName(GroupId g) {
    switch (g) {
        case GroupId::FixedTime:
            return "_fixedTimeSystems";
        case GroupId::GlobalInit:
            return "_globalInitSystem";
        case GroupId::Hub:
            return "_hubSystems";
        case GroupId::Prepared:
            return "_preparedSystems";
        case GroupId::Fight:
            return "_fightSystems";
        case GroupId::Tutorial:
            return "_tutorialSystems";
    }
    return "?";
}

// The static is built on the first call and returned by reference, so an assignment through it
// affects each later Start in the process until it is assigned again.
EcsStartup::Filler& EcsStartup::GroupFiller() {
    static Filler filler = FillGroup;
    return filler;
}

// Tutorial leaves the switch and shares the final return, so a value outside the enumeration would
// also get the tutorial slot.
std::unique_ptr<ecs::Systems>& EcsStartup::slot(GroupId g) {
    switch (g) {
        case GroupId::FixedTime:
            return _fixedTimeSystems;
        case GroupId::GlobalInit:
            return _globalInitSystem;
        case GroupId::Hub:
            return _hubSystems;
        case GroupId::Prepared:
            return _preparedSystems;
        case GroupId::Fight:
            return _fightSystems;
        case GroupId::Tutorial:
            break;
    }
    return _tutorialSystems;
}

const std::unique_ptr<ecs::Systems>& EcsStartup::slot(GroupId g) const {
    return const_cast<EcsStartup*>(this)->slot(g);
}

// The array holds the addresses of the owning members, not of the systems, so tear-down can empty
// the members through it and a slot may still be null.
EcsStartup::Groups EcsStartup::groupsInOrder() {
    Groups groups{};
    for (size_t i = 0; i < kGroupOrder.size(); ++i) groups[i] = &slot(kGroupOrder[i]);
    return groups;
}

void EcsStartup::InjectAllSystems(const Groups& groups) {
    for (auto* g : groups)
        if (g && *g) (*g)->Inject();
}

void EcsStartup::InitAllSystems(const Groups& groups) {
    for (auto* g : groups)
        if (g && *g) (*g)->Init();
}

void EcsStartup::OnDestroyAllSystems(const Groups& groups) {
    for (auto* g : groups) {
        if (!g || !*g) continue;
        (*g)->Destroy();
        // Clearing the slot at once means a second pass finds nothing to destroy.
        g->reset();
    }
}

void EcsStartup::Start() {
    _world = std::make_unique<ecs::World>();
    _state = std::make_unique<GameState>(_world.get(), _monsterStorage, _effectsPool,
                                         _interfaceConfigs, engine());
    // InitInterface switches the mode flags again during initialisation.
    _state->FightSystems = false;
    _state->HubSystems = false;

    // This group gets the world but no shared state, which is why it is built apart from the loop
    // below.
    _fixedTimeSystems = std::make_unique<ecs::Systems>(*_world);
    for (GroupId g : kGroupOrder)
        if (g != GroupId::FixedTime)
            slot(g) = std::make_unique<ecs::Systems>(*_world, _state.get());

    // All six groups exist before the first one is filled.
    for (GroupId g : kFillOrder) GroupFiller()(g, *slot(g));

    const Groups groups = groupsInOrder();
    // Injection finishes for all groups before the first Init, so no system initialises while
    // another group still waits for its injection.
    InjectAllSystems(groups);
    InitAllSystems(groups);
    if (_effectsPool) PrepareReadyEffects(engine(), scene(), *_effectsPool);
}

void EcsStartup::Update() {
    if (!_state) return;  // start-up failed (reported by the engine)
    // Each flag is read as its step is reached: an earlier group may have just flipped it.
    if (_globalInitSystem) _globalInitSystem->Run();
    // Checked each frame, so the group stops running once the last stage is passed, though it
    // lives on until tear-down.
    if (!Tutorial::isOver() && _tutorialSystems) _tutorialSystems->Run();
    // If a hub system clears HubSystems and sets PreparedSystems, the prepared group runs in this
    // same frame; a flag set for a group already passed takes effect next frame.
    if (_state->HubSystems && _hubSystems) _hubSystems->Run();
    if (_state->PreparedSystems && _preparedSystems) _preparedSystems->Run();
    if (_state->FightSystems && _fightSystems) _fightSystems->Run();
}

void EcsStartup::FixedUpdate() {
    if (_fixedTimeSystems) _fixedTimeSystems->Run();
}

void EcsStartup::OnDestroy() {
    OnDestroyAllSystems(groupsInOrder());
    if (_world) {
        // The state outlives the world here, so its pointer is cleared before the world is freed.
        if (_state) _state->EcsWorld(nullptr);
        _world.reset();
    }
}

void EcsStartup::OnApplicationQuit() {
    if (!_state) return;
    // Settings are not written at quit: level progress is saved by the victory step.
    _state->SaveCollection();
    _state->SaveDeck();
}

}  // namespace game
