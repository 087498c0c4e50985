// How dumps print references to the fight's scripts (see game/core/json_refs.h).
#include "game/combat/ecs_info_mb.h"
#include "game/combat/healthbar_mb.h"
#include "game/combat/progress_mb.h"
#include "game/core/pointer_to_json.h"

namespace game {

template void PointerToJson(nlohmann::ordered_json&, const EcsInfoMB*);
template void PointerToJson(nlohmann::ordered_json&, const HealthbarMB*);
template void PointerToJson(nlohmann::ordered_json&, const ProgressMB*);

}  // namespace game
