#pragma once
// The JSON snapshot of a run (--dump, the "dump" step): the scene tree, the log, and the
// sections the game adds ("world", "state", "tutorial").
#include <filesystem>

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

namespace app {

nlohmann::ordered_json Snapshot(engine::Engine& engine);
// Writes the snapshot; false (after logging an error naming the file) when it cannot be written.
bool WriteSnapshot(engine::Engine& engine, const std::filesystem::path& file);

}  // namespace app
