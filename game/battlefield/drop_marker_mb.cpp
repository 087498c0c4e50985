#include "game/battlefield/drop_marker_mb.h"

#include "engine/scene/scene_object.h"

namespace game {

void DropMarkerMB::Show(const engine::Vec3& at, bool merge) {
    transform().setPosition(at + engine::Vec3(0, _lift, 0));
    transform().setRotation(engine::Quat(1, 0, 0, 0));
    if (_ring) _ring->setActive(!merge);
    if (_merge) _merge->setActive(merge);
    object().setActive(true);
}

void DropMarkerMB::Hide() {
    object().setActive(false);
}

}  // namespace game
