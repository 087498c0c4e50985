#include "engine/platform/window.h"

#include <SDL.h>

#include "engine/core/math.h"
#include "engine/runtime/engine.h"

namespace engine {

struct PlatformWindow::Impl {
    Engine& engine;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // The touch that acts as the pointer (the first finger down), or -1.
    SDL_FingerID finger = -1;
    bool fingerActive = false;
    bool pointerFromEvents = true;

    explicit Impl(Engine& e) : engine(e) {}
    ~Impl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void syncSize() {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        if (w <= 0 || h <= 0) return;
        const Vec2 before = engine.screenSize();
        engine.setWindowSize(w, h);
        const Rect column = engine.screenInWindow();
        if (column.size != Vec2(float(w), float(h)) && column.size != before)
            engine.log().info("window: " + std::to_string(w) + "x" + std::to_string(h) +
                              " is not a portrait phone's shape; the game plays in the " +
                              std::to_string(int(column.size.x)) + "x" +
                              std::to_string(int(column.size.y)) + " column in its middle");
    }

    // Window coordinates (top-left origin, points) to window pixels (bottom-left origin).
    Vec2 toWindowPixels(float x, float y) const {
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        const float sx = float(dw) / float(std::max(ww, 1)),
                    sy = float(dh) / float(std::max(wh, 1));
        return {x * sx, float(dh) - y * sy};
    }
    // Window pixels to the game's screen (its column): pointer pixels, origin bottom-left.
    Vec2 toScreen(Vec2 windowPixels) const { return windowPixels - engine.screenInWindow().min; }
    // Whether a press there lands on the game (not on the bars beside its column).
    bool onScreen(Vec2 windowPixels) const { return engine.screenInWindow().contains(windowPixels); }
    // A pointer held down and dragged over a bar stays at the column's edge.
    Vec2 clampToScreen(Vec2 windowPixels) const {
        return glm::clamp(toScreen(windowPixels), Vec2(0), engine.screenSize());
    }
};

PlatformWindow::PlatformWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PlatformWindow::~PlatformWindow() = default;

std::unique_ptr<PlatformWindow> PlatformWindow::Open(Engine& engine, const std::string& title,
                                                     int width, int height, std::string& why) {
    // Touch events stay touches; the mouse is read as itself.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = std::string("SDL video does not start: ") + SDL_GetError();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>(engine);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    impl->window = SDL_CreateWindow(
        title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) {
        why = std::string("SDL cannot create the window: ") + SDL_GetError();
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError() +
              " (under Xvfb try LIBGL_ALWAYS_SOFTWARE=1)";
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    if (SDL_GL_SetSwapInterval(1) != 0)
        engine.log().warning(std::string("window: vsync is not available: ") + SDL_GetError());
    impl->syncSize();
    return std::unique_ptr<PlatformWindow>(new PlatformWindow(std::move(impl)));
}

bool PlatformWindow::pumpEvents() {
    Impl& i = *impl_;
    Pointer::Raw& raw = i.engine.pointer().raw;
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) i.syncSize();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (i.pointerFromEvents && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    const Vec2 p = i.toWindowPixels(float(e.button.x), float(e.button.y));
                    if (!i.onScreen(p)) break;  // a click on a bar is no touch of the game
                    raw.pressed = raw.pressEvent = true;
                    raw.position = i.toScreen(p);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (i.pointerFromEvents && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID &&
                    raw.pressed) {
                    raw.pressed = false;
                    raw.releaseEvent = true;
                    raw.position =
                        i.clampToScreen(i.toWindowPixels(float(e.button.x), float(e.button.y)));
                }
                break;
            case SDL_MOUSEMOTION:
                if (i.pointerFromEvents && e.motion.which != SDL_TOUCH_MOUSEID && !i.fingerActive)
                    raw.position =
                        i.clampToScreen(i.toWindowPixels(float(e.motion.x), float(e.motion.y)));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (!i.pointerFromEvents) break;
                // Finger coordinates are fractions of the window.
                int dw = 1, dh = 1;
                SDL_GL_GetDrawableSize(i.window, &dw, &dh);
                const Vec2 w(e.tfinger.x * float(dw), float(dh) - e.tfinger.y * float(dh));
                const Vec2 p = i.clampToScreen(w);
                if (e.type == SDL_FINGERDOWN && !i.fingerActive) {
                    if (!i.onScreen(w)) break;
                    i.fingerActive = true;
                    i.finger = e.tfinger.fingerId;
                    raw.pressed = raw.pressEvent = true;
                    raw.position = p;
                } else if (i.fingerActive && e.tfinger.fingerId == i.finger) {
                    raw.position = p;
                    if (e.type == SDL_FINGERUP) {
                        i.fingerActive = false;
                        raw.pressed = false;
                        raw.releaseEvent = true;
                    }
                }
                break;
            }
            default:
                break;
        }
    }
    return open;
}

void PlatformWindow::setPointerFromEvents(bool on) {
    impl_->pointerFromEvents = on;
}

void PlatformWindow::resize(int width, int height) {
    SDL_SetWindowSize(impl_->window, width, height);
    // SDL waits for the display to carry out the request, but its event for the new size is
    // read at some later pump, sooner or later as the machine is busy: taken now, the size
    // shows from the next frame on, always.
    impl_->syncSize();
}

void PlatformWindow::swap() {
    SDL_GL_SwapWindow(impl_->window);
}

}  // namespace engine
