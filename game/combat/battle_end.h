#pragma once
// What the victory and the defeat share: the level-finished report, killing the units still on
// the field, and sliding the battle interface away.
#include <string>

#include "ecs/ecs.hpp"

namespace engine {
class Engine;
enum class LevelFinishedResult;
}  // namespace engine

namespace game {

class GameState;
struct InterfaceComponent;

// The publisher's level-finished event: level id "Level_{Settings.Level}" (the level just
// played), the result, the active scene's name as the reason, no enemy and no game type. Logs an
// error and sends nothing when the engine has no analytics service.
void ReportLevelFinished(engine::Engine& engine, const GameState& state,
                         engine::LevelFinishedResult result);

// A victory or a defeat is pending, or a base has fallen: the battle is decided and nothing
// more may be bought for it.
bool BattleIsDecided(ecs::World& world);

// The interface of the battle, or null after an error line naming what is missing. The end of a
// battle goes on without it: the level result and the save must not be lost to a broken panel.
InterfaceComponent* EndInterface(ecs::World& world, const GameState& state, const char* system);

// Hides the coin counters and slides the buy cards and the base health bar back to where they
// stood at set-up, over one second. A missing node is an error line naming it.
void SlideBattleInterfaceAway(engine::Engine& engine, InterfaceComponent& ui, const char* system);

}  // namespace game
