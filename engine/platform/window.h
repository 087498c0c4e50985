#pragma once
// The desktop platform: an SDL window with an OpenGL 3.3 core context (vsync on), and the
// pointer taken from its events (left mouse button, or the first touch).
#include <memory>
#include <string>

namespace engine {

class Engine;

class PlatformWindow {
public:
    // Opens a resizable window of `width` x `height` pixels and makes its GL context current.
    // nullptr with `why` set when there is no display or no OpenGL 3.3.
    static std::unique_ptr<PlatformWindow> Open(Engine& engine, const std::string& title, int width,
                                                int height, std::string& why);
    ~PlatformWindow();
    PlatformWindow(const PlatformWindow&) = delete;
    PlatformWindow& operator=(const PlatformWindow&) = delete;

    // Drains the window's events into the engine: pointer state (engine.pointer().raw, pixels
    // of the game's screen, origin bottom-left), the drawable size (engine.setWindowSize: the
    // game plays in a portrait column of it). A press on the bars beside the column is not
    // passed on; a held pointer dragged over them stays at the column's edge. False once the
    // window is closed.
    bool pumpEvents();
    // Off: the window's mouse and touch events leave the pointer alone, for runs where a
    // script is the only hand on it. The display sends pointer events of its own (the cursor
    // entering the window when another window over it closes, on a display shared by several
    // runs) at whatever frame it gets to them, so a scripted run that read them would play
    // differently on a busy machine. On by default.
    void setPointerFromEvents(bool on);
    // Asks for a new window size, as a player dragging its border would. The game takes the
    // size the window has once the request is done, and any the window's events bring later.
    void resize(int width, int height);
    // Shows the frame drawn since the last call.
    void swap();

private:
    struct Impl;
    explicit PlatformWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
