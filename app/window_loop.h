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
    // Resizes the window as a player dragging its border would (it arrives as a window event).
    virtual void resize(int width, int height) = 0;
    // Writes the readability report of the current frame (app/readability.h) as JSON; false
    // (after logging) when it cannot.
    virtual bool readability(const std::filesystem::path& file) = 0;
    // Frames are drawn only when a screenshot or a readability report takes one.
    virtual void drawOnlyShots() = 0;
};

// Headless runs: the same services with a renderer that draws nothing.
void InstallHeadless(engine::Engine& engine);

}  // namespace app
