#pragma once
// Registers the battlefield's scene scripts (the buy panel and its buttons) by name, so content
// can attach them.
namespace game {

void RegisterBattlefield();

}  // namespace game
