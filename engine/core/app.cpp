/*
 * Works out the data folder from the environment and reports the version fixed at build time.
 */
#include "engine/core/app.h"

#include <cstdlib>
#include <filesystem>

#ifndef MERGEFRONT_VERSION
#define MERGEFRONT_VERSION "0.0.0"
#endif

namespace engine {

std::string Application::DefaultDataPath() {
    // An empty variable counts as unset; joined as a path it would give a relative folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (std::filesystem::path(xdg) / "mergefront").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (std::filesystem::path(home) / ".local" / "share" / "mergefront").string();
    return (std::filesystem::current_path() / "mergefront-data").string();
}

const char* Application::BuildVersion() {
    return MERGEFRONT_VERSION;
}

}  // namespace engine
