#pragma once
// Registers the hub's scene scripts (and the battle interface's buy panel and progress bar)
// by name for content, and the operations that content binds to buttons.
namespace game {

void RegisterHub();

}  // namespace game
