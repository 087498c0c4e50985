#pragma once
// The arc of a Tinki thunderbolt effect: the game makes the effect at the bolt's start point and
// moves it once onto its victim a frame later. On that move this script stretches its `_arc`
// child from the start point to the destination, `_height` above the ground of both, so the
// bolt is seen leaping from the Tinki to its target and on to the units it chains to, while the
// rest of the template strikes down on the victim.
//
// `_arc` is a child of the effect's root, inactive in the template, shaped one unit long along
// its local z axis and centred on its origin; it is shown once it spans the leap. An effect
// that is never moved (or moved onto its own start) shows no arc. Once the arc is drawn, or at
// the first Update of an effect without one, the script sleeps through its Update calls for the
// rest of the effect's life.
#include "engine/content/fields.h"
#include "engine/core/math.h"
#include "engine/scene/script.h"

namespace engine {
class SceneObject;
}

namespace game {

class ThunderboltArcMB : public engine::Script {
public:
    engine::SceneObject* _arc = nullptr;
    float _height = 1.2f;  // world units above the start point and the destination

    static void Fields(engine::FieldList<ThunderboltArcMB>& f) {
        f("_arc", &ThunderboltArcMB::_arc)("_height", &ThunderboltArcMB::_height);
    }

    // Spans the arc from `from` to `to` (world positions on the ground) and shows it.
    void Draw(const engine::Vec3& from, const engine::Vec3& to);
    bool drawn() const { return drawn_; }
    // Its own state is whether the arc is drawn and where the effect started, both set anew.
    bool reusable() const override { return true; }

protected:
    void OnCreate() override { drawn_ = false; }
    void Start() override;
    void Update() override;

private:
    engine::Vec3 start_{0, 0, 0};
    bool drawn_ = false;
};

}  // namespace game
