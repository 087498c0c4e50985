/*
 * Places the drag marker and switches between its two looks.
 */
#include "game/battlefield/drop_marker_mb.h"

#include "engine/scene/scene_object.h"

namespace game {

void DropMarkerMB::Show(const engine::Vec3& at, const engine::Quat& surface, bool merge) {
    // The lift is turned by the surface rotation, so it follows a tilted slot's own up direction.
    transform().setPosition(at + surface * engine::Vec3(0, _lift, 0));
    transform().setRotation(surface);
    if (_ring) _ring->setActive(!merge);
    if (_merge) _merge->setActive(merge);
    object().setActive(true);
}

void DropMarkerMB::Hide() {
    object().setActive(false);
}

}  // namespace game
