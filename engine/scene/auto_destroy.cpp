/*
 * Starts the scene's countdown on its object; zero or less destroys without one.
 */
#include "engine/scene/auto_destroy.h"

#include "engine/scene/scene.h"

namespace engine {

void AutoDestroy::OnCreate() {
    scene().destroy(object(), lifetime);
}

}  // namespace engine
