/*
 * Turns the layer's name into a one-bit mask and casts the pointer's screen position against it,
 * with an empty result when the physics service or the layer is absent.
 */
#include "game/battlefield/pointer_rays.h"

#include <fmt/core.h>

#include <set>
#include <string>

#include "engine/runtime/engine.h"

namespace game {

std::optional<engine::RaycastHit> PointerRay(engine::Engine& engine, const char* layer) {
    auto* physics = engine.service<engine::Physics>();
    if (!physics) return std::nullopt;
    const int index = engine.project().layer(layer);
    if (index < 0) {
        static std::set<std::string> reported;
        if (reported.insert(layer).second)
            engine.log().error(fmt::format(
                "touch input: the project has no layer \"{}\", so no touch can find it; add it to "
                "the layers of project.json",
                layer));
        return std::nullopt;
    }
    // The mask holds just this layer's bit: index 3 gives 1u << 3 = 8. Negative indexes have
    // returned above, as they cannot be shifted by.
    return physics->raycastFromScreen(engine.pointer().position, 1u << unsigned(index));
}

}  // namespace game
