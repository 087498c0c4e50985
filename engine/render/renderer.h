#pragma once
// Drawing a frame: the main camera's view of the scene's meshes, then every UI canvas over it.
// Every graphics-library call stays inside the renderer's implementation.
#include <memory>

#include "engine/render/png.h"
#include "engine/runtime/service.h"

namespace engine {

class Engine;

class Renderer : public Service {
public:
    // Draws the current state again and reads it back (screenshots, tests). False after
    // logging when there is nothing to read (the headless renderer).
    virtual bool capture(PixelImage& out) = 0;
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
    explicit GlRenderer(Engine& engine);
    ~GlRenderer() override;
    void render() override;
    bool capture(PixelImage& out) override;
    // GL_VERSION and GL_RENDERER, for the log.
    std::string description() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
