#pragma once
// Registers the combat scene script types by name, so content can attach them.
namespace game {

void RegisterCombat();

}  // namespace game
