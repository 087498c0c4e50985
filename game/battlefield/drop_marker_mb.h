#pragma once
// The ring under the finger while a monster is dragged: it shows where a release would put the
// monster (an empty slot, the landing point, the ground) and, in its merge colour, an equal
// monster the dragged one would merge with. One per battle scene (content: the battlefield's
// "DropMarker"); it starts hidden. `_ring` is the child shown for a move, `_merge` the one shown
// for a merge.
#include "engine/content/fields.h"
#include "engine/core/math.h"
#include "engine/scene/script.h"

namespace engine {
class SceneObject;
}

namespace game {

class DropMarkerMB : public engine::Script {
public:
    engine::SceneObject* _ring = nullptr;
    engine::SceneObject* _merge = nullptr;
    // World units the marker floats above the point it marks, so it is drawn over the surface.
    float _lift = 0.08f;

    static void Fields(engine::FieldList<DropMarkerMB>& f) {
        f("_ring", &DropMarkerMB::_ring)("_merge", &DropMarkerMB::_merge)("_lift",
                                                                          &DropMarkerMB::_lift);
    }

    // Shows the marker at a world point, lying in the surface whose world rotation is `surface`
    // (a slot's, or the identity for the ground), in its move or its merge look.
    void Show(const engine::Vec3& at, const engine::Quat& surface, bool merge);
    void Hide();
};

}  // namespace game
