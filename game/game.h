#pragma once
// The game's entry into the engine: registers every scene script and asset record type so that
// content can name them. Called once by the executable (and by tests) before a scene loads.
namespace engine {
class Engine;
}

namespace game {

void RegisterGame(engine::Engine& engine);

}  // namespace game
