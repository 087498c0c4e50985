#pragma once
// The application: its private data folder, its version string and the request to quit.
#include <string>

namespace engine {

struct Application {
    // Where the game keeps its saves and reports; exists once the engine is built.
    std::string dataPath;
    std::string version;
    bool quitRequested = false;
    void quit() { quitRequested = true; }

    // $XDG_DATA_HOME/mergefront, else ~/.local/share/mergefront, else ./mergefront-data.
    static std::string DefaultDataPath();
    // The version the build was made with (the CMake project version).
    static const char* BuildVersion();
};

}  // namespace engine
