#include "app/window_loop.h"

#include <fstream>

#include "app/readability.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/runtime/engine.h"

namespace app {

namespace {

class SdlWindowLoop : public WindowLoop {
public:
    SdlWindowLoop(engine::Engine& e, std::unique_ptr<engine::PlatformWindow> w,
                  engine::GlRenderer& r)
        : engine_(e), window_(std::move(w)), renderer_(r) {}
    bool pumpEvents() override { return window_->pumpEvents(); }
    void present() override {
        // Drawing only for shots, the frames are not shown; but the drawable takes a new
        // window size only with a swap, so one follows every resize.
        if (!onlyShots_ || engine_.windowSize() != swappedAt_) window_->swap();
        swappedAt_ = engine_.windowSize();
    }
    void resize(int width, int height) override { window_->resize(width, height); }
    void drawOnlyShots() override {
        renderer_.setDrawEachFrame(false);
        onlyShots_ = true;
    }
    bool readability(const std::filesystem::path& file) override {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << ReadabilityReport(engine_, renderer_).dump(2) << "\n";
        out.close();
        if (!out) {
            engine_.log().error("readability: cannot write '" + file.string() + "'");
            return false;
        }
        engine_.log().info("readability: wrote " + file.string());
        return true;
    }
    bool screenshot(const std::filesystem::path& file) override {
        engine::PixelImage img;
        std::string why;
        if (!renderer_.capture(img) || !engine::WritePng(file, img, why)) {
            engine_.log().error("screenshot: " +
                                (why.empty() ? std::string("nothing was drawn") : why));
            return false;
        }
        engine_.log().info("screenshot: wrote " + file.string());
        return true;
    }

private:
    engine::Engine& engine_;
    std::unique_ptr<engine::PlatformWindow> window_;
    engine::GlRenderer& renderer_;
    bool onlyShots_ = false;
    engine::Vec2 swappedAt_{0, 0};  // the window size at the last swap
};

}  // namespace

std::unique_ptr<WindowLoop> WindowLoop::Open(engine::Engine& engine, const Options& options,
                                             std::string& why) {
    auto window =
        engine::PlatformWindow::Open(engine, "Mergefront", options.width, options.height, why);
    if (!window) return nullptr;
    // A scripted run is played by its script alone: a hand on the mouse, or the display's
    // own pointer events, would make it play differently from run to run.
    if (!options.scriptFile.empty()) window->setPointerFromEvents(false);
    auto& renderer = engine.addService<engine::GlRenderer>(engine);
    engine.log().info("renderer: OpenGL " + renderer.description());
    return std::make_unique<SdlWindowLoop>(engine, std::move(window), renderer);
}

void InstallHeadless(engine::Engine& engine) {
    engine.addService<engine::NullRenderer>();
}

}  // namespace app
