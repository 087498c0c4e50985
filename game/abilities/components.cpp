#include "game/abilities/components.h"

#include <nlohmann/json.hpp>

namespace game {

void to_json(nlohmann::ordered_json& j, const TinkiThunderboltEffect& e) {
    j = nlohmann::ordered_json::object();
    j["isMoved"] = e.isMoved;
    j["Object"] = e.Object;
    j["Destination"] = e.Destination;
}

}  // namespace game
