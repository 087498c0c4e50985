#pragma once
// The one pointer: the left mouse button or the first touch. Screen pixels, origin at the
// bottom left, y up. Filled once per frame by the platform (window events or a script).
#include "engine/core/vec.h"

namespace engine {

struct Pointer {
    bool down = false;  // went down this frame
    bool held = false;  // is down now (true on the down frame as well)
    bool up = false;    // went up this frame
    Vec2 position{0, 0};

    // What the platform reports during a frame; Engine::beginFrame turns it into the state above.
    struct Raw {
        bool pressed = false;  // the button/touch is down at the end of the platform's events
        bool pressEvent = false;
        bool releaseEvent = false;
        Vec2 position{0, 0};
    } raw;
};

}  // namespace engine
