#include "app/window_loop.h"

#include "engine/runtime/engine.h"

namespace app {

std::unique_ptr<WindowLoop> WindowLoop::Open(engine::Engine&, const Options&, std::string& why) {
    why = "this build has no window renderer yet";
    return nullptr;
}

void InstallHeadless(engine::Engine&) {}

}  // namespace app
