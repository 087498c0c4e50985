#pragma once
// World dumps as JSON, for snapshots, the debug panel and test failure messages. Only files that
// dump include this (it brings in the whole JSON library); registering components for dumps
// needs only ecs/component.hpp in their headers and ecs/describe.hpp where they are described.
#include <string>

#include <nlohmann/json.hpp>

#include "ecs/fwd.hpp"

namespace ecs {

// {"id": e, "components": {"Name": {...}, ...}} for a live entity; registered components only,
// by name.
nlohmann::ordered_json DumpEntity(const World& world, Entity e);
// {"entities": [DumpEntity(e) for each live entity by ascending id]}
nlohmann::ordered_json DumpWorld(const World& world);
// DumpEntity as one line of text, for logs and test failure messages.
std::string Describe(const World& world, Entity e);

}  // namespace ecs
