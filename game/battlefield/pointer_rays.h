#pragma once
// World raycasts of the touch systems: from the main camera through the pointer's screen point,
// unlimited length, against one layer. A scene without physics or a main camera hits nothing.
#include <optional>

#include "engine/physics/physics.h"

namespace engine {
class Engine;
}

namespace game {

// Hits nothing when the project has no layer of that name (an error in the log, once per
// layer and engine run).
std::optional<engine::RaycastHit> PointerRay(engine::Engine& engine, const char* layer);

}  // namespace game
