#pragma once
// Registers the hub's scene scripts (menu, collection, panels, rewards, biomes) by name for
// content, and the operations that content binds to their buttons.
namespace game {

void RegisterHub();

}  // namespace game
