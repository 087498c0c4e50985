#include "game/game.h"

#include "engine/runtime/engine.h"

namespace game {

void RegisterGame(engine::Engine& /*engine*/) {
    // Subsystems add their script and record registrations here as they land.
}

}  // namespace game
