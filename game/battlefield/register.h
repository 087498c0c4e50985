#pragma once
// Registers the battlefield's scene script types by name, so content can attach them.
namespace game {

void RegisterBattlefield();

}  // namespace game
