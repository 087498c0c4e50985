#pragma once
// Registers the records and scene scripts that game/core declares (start-up, cards, bases,
// camera, models, tutorial overlay parts, the coin counters) by name, so content can name them.
namespace engine {
class Engine;
}

namespace game {

void RegisterCore(engine::Engine& engine);

}  // namespace game
