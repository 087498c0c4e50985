#include "game/abilities/thunderbolt_arc_mb.h"

#include <fmt/core.h>

#include "engine/runtime/engine.h"
#include "engine/scene/scene_object.h"

namespace game {

namespace {
// Moves shorter than this (world units) are not a leap.
constexpr float kMinLeap = 1e-3f;
}  // namespace

void ThunderboltArcMB::Start() {
    // The effect is made at its start point, so that is where it stands on its first frame.
    start_ = transform().position();
    if (!_arc)
        engine().log().error(fmt::format(
            "ThunderboltArcMB on '{}': _arc is not set, so the bolt's leap is not drawn; point it "
            "at the child that spans the leap",
            object().name()));
}

void ThunderboltArcMB::Update() {
    if (!drawn_ && _arc) {
        const engine::Vec3 now = transform().position();
        if (glm::distance(now, start_) >= kMinLeap) Draw(start_, now);
    }
    // Drawn for good, or nothing to draw with: no later Update would change what is shown. A
    // reused effect is listed afresh, awake.
    if (drawn_ || !_arc) sleepUpdate();
}

void ThunderboltArcMB::Draw(const engine::Vec3& from, const engine::Vec3& to) {
    if (!_arc) return;
    const engine::Vec3 lift{0, _height, 0};
    const engine::Vec3 leap = to - from;
    const float length = glm::length(leap);
    if (length < kMinLeap) return;
    engine::Transform& arc = _arc->transform();
    arc.setPosition((from + to) * 0.5f + lift);
    arc.setRotation(engine::LookRotation(leap / length));
    // Length along local z; the parent's own scale divided out so the arc meets both ends.
    const float parentZ = arc.parent() ? arc.parent()->lossyScale().z : 1.0f;
    const engine::Vec3 s = arc.localScale();
    arc.setLocalScale({s.x, s.y, length / (parentZ != 0 ? parentZ : 1.0f)});
    _arc->setActive(true);
    drawn_ = true;
}

}  // namespace game
