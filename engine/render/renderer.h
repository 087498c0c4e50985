#pragma once
// Drawing a frame: the main camera's view of the scene's meshes, then every UI canvas over it.
// Every graphics-library call stays inside the renderer's implementation.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/png.h"
#include "engine/runtime/service.h"

namespace engine {

class DirectionalLight;
class Engine;
class MeshRenderer;
class Text;

class Renderer : public Service {
public:
    // Draws the current state again and reads it back (screenshots, tests). False after
    // logging when there is nothing to read (the headless renderer).
    virtual bool capture(PixelImage& out) = 0;
    // What the renderer draws from the scene joins it while active and enabled (the
    // components' OnEnable and OnDisable), so that no frame looks through the scene for it.
    virtual void add(MeshRenderer&) {}
    virtual void remove(MeshRenderer&) {}
    virtual void add(DirectionalLight&) {}
    virtual void remove(DirectionalLight&) {}
};

// Headless runs: the same frame with nothing drawn.
class NullRenderer : public Renderer {
public:
    bool capture(PixelImage&) override { return false; }
};

// OpenGL 3.3 core (or ES 3.0). Precondition: a context is current on this thread (the
// platform window makes one) and stays so for the renderer's lifetime.
class GlRenderer : public Renderer {
public:
    // Takes in the meshes and lights of a scene already loaded.
    explicit GlRenderer(Engine& engine);
    ~GlRenderer() override;
    void render() override;
    bool capture(PixelImage& out) override;
    void add(MeshRenderer& m) override;
    void remove(MeshRenderer& m) override;
    void add(DirectionalLight& l) override;
    void remove(DirectionalLight& l) override;
    // GL_VERSION and GL_RENDERER, for the log.
    std::string description() const;

    // Off: frames are drawn only when captured (scripted picture runs that nobody watches).
    void setDrawEachFrame(bool on);
    // Off: every text is left out of the frames drawn (the readability check compares a frame
    // with and without its texts).
    void setTextsShown(bool shown);
    // A text as the last frame drawn it: the quad of its glyphs and the clip it was drawn in
    // (screen pixels, origin bottom-left), its font size in screen pixels and its colour.
    struct DrawnText {
        const Text* text;
        std::array<Vec2, 4> quad;
        bool clipped;
        Rect clip;
        int pixelSize;
        Color color;
    };
    // The texts of the last frame drawn, in draw order (none while texts are left out).
    const std::vector<DrawnText>& drawnTexts() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
