#include "game/battlefield/register.h"

#include "engine/scene/registry.h"

namespace game {

// The battlefield systems are plain systems (schedule.cpp); its scene scripts register here.
void RegisterBattlefield() {
    [[maybe_unused]] auto& r = engine::ComponentRegistry::Global();
}

}  // namespace game
