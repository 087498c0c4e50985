#pragma once
// Registers the ability scene script types by name, so content can attach them.
namespace game {

void RegisterAbilities();

}  // namespace game
