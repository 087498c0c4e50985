// How the abilities' components read in world dumps (their fields are listed next to each type).
#include "game/abilities/components.h"

#include <nlohmann/json.hpp>

#include "game/core/json_refs.h"

namespace game {

// A thunderbolt's effects print as objects, field by field.
void to_json(nlohmann::ordered_json& j, const TinkiThunderboltEffect& e) {
    j = nlohmann::ordered_json::object();
    j["isMoved"] = e.isMoved;
    j["Object"] = e.Object;
    j["Destination"] = e.Destination;
}

ECS_DESCRIBE(SlevAuraDebuff)
ECS_DESCRIBE(ThunderboltComponent)

}  // namespace game
