// How dumps print references to the hub's scripts (see game/core/json_refs.h).
#include "game/core/pointer_to_json.h"
#include "game/hub/biom_panel_mb.h"
#include "game/hub/menu_mb.h"
#include "game/hub/panels.h"
#include "game/hub/reward_mb.h"

namespace game {

// Explicit instantiations emit the template's code for these pointer types here, where the full
// classes are included. Code that sees just the template's declaration links against them, so
// another script type printed that way needs its own line.
template void PointerToJson(nlohmann::ordered_json&, const BiomPanelMB*);
template void PointerToJson(nlohmann::ordered_json&, const CollectionMB*);
template void PointerToJson(nlohmann::ordered_json&, const DevelopPanelMB*);
template void PointerToJson(nlohmann::ordered_json&, const LosePanelMB*);
template void PointerToJson(nlohmann::ordered_json&, const MenuMB*);
template void PointerToJson(nlohmann::ordered_json&, const RewardMB*);
template void PointerToJson(nlohmann::ordered_json&, const RewardPanelMB*);
template void PointerToJson(nlohmann::ordered_json&, const StartDeckForDevelop*);

}  // namespace game
