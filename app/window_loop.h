#pragma once
// The platform shell around the engine: a window with its renderer and pointer events, or the
// headless stand-in that draws nothing. A phone port replaces this file's implementation.
#include <filesystem>
#include <memory>
#include <string>

#include "app/options.h"

namespace engine {
class Engine;
}

namespace app {

class WindowLoop {
public:
    // Opens the window and installs the renderer on the engine; nullptr with `why` set when
    // there is no display or no OpenGL 3.3.
    static std::unique_ptr<WindowLoop> Open(engine::Engine& engine, const Options& options,
                                            std::string& why);
    virtual ~WindowLoop() = default;
    // Feeds window and pointer events to the engine; false once the window is closed.
    virtual bool pumpEvents() = 0;
    // Shows the frame the engine has just rendered.
    virtual void present() = 0;
    // Writes the last rendered frame as PNG; false (after logging) when it cannot.
    virtual bool screenshot(const std::filesystem::path& file) = 0;
};

// Headless runs: the same services with a renderer that draws nothing.
void InstallHeadless(engine::Engine& engine);

}  // namespace app
