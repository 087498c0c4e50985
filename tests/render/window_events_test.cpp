// The window's pointer events that nobody's hand makes: on a display shared by several runs the
// cursor leaves a window when another opens over it and enters again when that one closes, and
// the display reports the entry as a pointer move, at whatever frame it gets to it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/platform/window.h"
#include "engine/runtime/engine.h"

using namespace engine;

namespace {

class WindowPointer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
        EngineConfig cfg;
        cfg.contentDir = MERGEFRONT_TEST_CONTENT_DIR;
        cfg.dataDir = ::testing::TempDir() + "/window_pointer_test";
        cfg.consoleLog = false;
        engine = std::make_unique<Engine>(cfg);
    }
    std::unique_ptr<PlatformWindow> open(const char* title) {
        std::string why;
        auto w = PlatformWindow::Open(*engine, title, 540, 960, why);
        EXPECT_TRUE(w) << why;
        return w;
    }
    // Pumps `window` about every 10 ms, `times` times or until the pointer leaves `at`; whether
    // it left. The display's events arrive when it gets to them, hence the polling.
    bool pumpUntilMoved(PlatformWindow& window, Vec2 at, int times) {
        for (int i = 0; i < times; ++i) {
            window.pumpEvents();
            if (engine->pointer().raw.position != at) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::unique_ptr<Engine> engine;
};

TEST_F(WindowPointer, AScriptedRunIgnoresTheMovesTheDisplaySendsOfItsOwn) {
    const Vec2 placed(7, 9);  // where the script left the pointer, held down
    auto& raw = engine->pointer().raw;
    auto window = open("scripted run");
    ASSERT_TRUE(window);
    // Opened centred under the display's resting cursor, the window hears the cursor enter.
    raw.position = placed;
    if (!pumpUntilMoved(*window, placed, 300))
        GTEST_SKIP() << "the display sent no pointer event for a window opened under its cursor "
                        "(another window covers the middle of the screen)";

    window->setPointerFromEvents(false);
    raw.position = placed;
    raw.pressed = true;
    // A window opens over it and closes: the cursor enters that one, then this one again.
    ASSERT_TRUE(open("another run"));
    EXPECT_FALSE(pumpUntilMoved(*window, placed, 100))
        << "the display's pointer event moved a scripted pointer to " << raw.position.x << ", "
        << raw.position.y;
    EXPECT_TRUE(raw.pressed);
    EXPECT_FALSE(raw.pressEvent || raw.releaseEvent);
}

}  // namespace
