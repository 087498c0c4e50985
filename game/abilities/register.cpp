/*
 * Makes ThunderboltArcMB known to the global component registry under its own name.
 */
#include "game/abilities/register.h"

#include "engine/scene/registry.h"
#include "game/abilities/thunderbolt_arc_mb.h"

namespace game {

void RegisterAbilities() {
    engine::ComponentRegistry::Global().add<ThunderboltArcMB>("ThunderboltArcMB");
}

}  // namespace game
