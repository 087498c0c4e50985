#include "game/battlefield/register.h"

#include "engine/scene/registry.h"
#include "game/battlefield/drop_marker_mb.h"

namespace game {

// The battlefield systems are plain systems (schedule.cpp); its scene scripts register here.
void RegisterBattlefield() {
    auto& r = engine::ComponentRegistry::Global();
    r.add<DropMarkerMB>("DropMarkerMB");
}

}  // namespace game
