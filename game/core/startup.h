#pragma once
// The two scripts that start the game. GameStart (boot scene) reads the settings only to pick
// the play scene to open. EcsStartup (one per play scene) builds the entity world, the shared
// GameState and the six system groups on the scene's first frame, runs them from the engine's
// callbacks, and tears them down with the scene.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "ecs/ecs.hpp"
#include "engine/content/fields.h"
#include "engine/scene/script.h"
#include "game/core/game_state.h"
#include "game/core/records.h"

namespace game {

class GameStart : public engine::Script {
public:
    std::string savePathSettings;  // data folder + "/Settings.Save"

    // Opens the play scene the settings name (build index 1 on a first run). A settings file
    // that cannot be read falls back to its backup, then to scene 1; so does a scene number
    // outside the build list.
    void Load();

protected:
    void OnCreate() override;
    void Start() override { Load(); }
};

// The six system groups, in the order tear-down, injection and initialisation walk them.
enum class GroupId { FixedTime, GlobalInit, Hub, Prepared, Fight, Tutorial };
inline constexpr std::array<GroupId, 6> kGroupOrder = {GroupId::FixedTime, GroupId::GlobalInit,
                                                       GroupId::Hub,       GroupId::Prepared,
                                                       GroupId::Fight,     GroupId::Tutorial};
// The order in which start-up fills the groups with their systems.
inline constexpr std::array<GroupId, 6> kFillOrder = {GroupId::Tutorial,   GroupId::FixedTime,
                                                      GroupId::GlobalInit, GroupId::Hub,
                                                      GroupId::Prepared,   GroupId::Fight};
const char* GroupName(GroupId g);  // "_fixedTimeSystems", ...

// Adds the game's systems of one group, in run order (schedule.cpp holds the tables).
void FillGroup(GroupId group, ecs::Systems& systems);

class EcsStartup : public engine::Script {
public:
    GetMonster* _monsterStorage = nullptr;
    game::EffectsPool* _effectsPool = nullptr;
    game::InterfaceConfigs* _interfaceConfigs = nullptr;

    static void Fields(engine::FieldList<EcsStartup>& f) {
        f("_monsterStorage", &EcsStartup::_monsterStorage)(
            "_effectsPool", &EcsStartup::_effectsPool)("_interfaceConfigs",
                                                       &EcsStartup::_interfaceConfigs);
    }

    // What start-up uses to fill a group; the game's tables by default. Tests put probe
    // systems in through it.
    using Filler = std::function<void(GroupId, ecs::Systems&)>;
    static Filler& GroupFiller();

    // Built on the first frame; null before and after the scene's life.
    ecs::World* world() const { return _world.get(); }
    GameState* state() const { return _state.get(); }
    ecs::Systems* group(GroupId g) const { return slot(g).get(); }

    using Groups = std::array<std::unique_ptr<ecs::Systems>*, 6>;
    static void InjectAllSystems(const Groups& groups);
    static void InitAllSystems(const Groups& groups);
    // Destroys every present group in array order and clears its slot.
    static void OnDestroyAllSystems(const Groups& groups);

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    std::unique_ptr<ecs::Systems>& slot(GroupId g);
    const std::unique_ptr<ecs::Systems>& slot(GroupId g) const;
    Groups groupsInOrder();

    std::unique_ptr<ecs::World> _world;
    std::unique_ptr<GameState> _state;
    std::unique_ptr<ecs::Systems> _fixedTimeSystems;
    std::unique_ptr<ecs::Systems> _globalInitSystem;
    std::unique_ptr<ecs::Systems> _hubSystems;
    std::unique_ptr<ecs::Systems> _preparedSystems;
    std::unique_ptr<ecs::Systems> _fightSystems;
    std::unique_ptr<ecs::Systems> _tutorialSystems;
};

}  // namespace game
