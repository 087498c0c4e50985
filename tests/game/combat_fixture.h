#pragma once
// Fighters built in code on the test battle scene: a unit is a root object tagged by side with
// its EcsInfoMB, a capsule body, an animator and an agent, and an entity with what the combat
// systems read; its three zone volumes are children with their zone scripts. Tests call the
// zone scripts' reports and the systems directly, so every step is in their hands.
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "game/combat/attack_zones_mb.h"
#include "game/combat/base_damaging_zone_mb.h"
#include "game/combat/components.h"
#include "game/combat/detection_zone_mb.h"
#include "game/combat/ecs_info_mb.h"
#include "tests/game/battle_fixture.h"

namespace game::test {

struct Fighter {
    int entity = -1;
    engine::SceneObject* root = nullptr;
    engine::CapsuleCollider* body = nullptr;
    DetectionZoneMB* detection = nullptr;
    MeleeZoneMB* melee = nullptr;
    RangeZoneMB* range = nullptr;
    BaseDamagingZoneMB* baseZone = nullptr;  // bases only
};

class CombatFixture : public BattleFixture {
protected:
    void SetUp() override;

    // A unit of one side (tag "Friendly" or "Enemy"; `tag` overrides it, "" for untagged).
    Fighter unit(const std::string& name, bool friendly, engine::Vec3 at = {0, 0, 0},
                 const char* tag = nullptr);

    template <class Z>
    Z& zone(engine::SceneObject& owner, const char* name, float radius) {
        return zoneObject(owner, name, radius).addComponent<Z>();
    }
    // A child of `owner` on the "Zone" layer with a trigger sphere of `radius`.
    engine::SceneObject& zoneObject(engine::SceneObject& owner, const char* name, float radius);

    // A group of the given systems, in order, injected and initialised on the scene's world.
    template <class... S>
    std::unique_ptr<ecs::Systems> systems() {
        auto g = std::make_unique<ecs::Systems>(world(), &state());
        (g->Add(new S()), ...);
        g->Inject();
        g->Init();
        return g;
    }

    // Body colliders of a fighter, for reports.
    engine::Collider& bodyOf(const Fighter& f) { return *f.body; }
    Targetable& targetable(const Fighter& f) { return pool<Targetable>().Get(f.entity); }
};

}  // namespace game::test
