#pragma once
// Fighters built in code on the test battle scene: a unit is a root object tagged by side with
// its EcsInfoMB, a capsule body, an animator and an agent, and an entity with what the combat
// systems read; its three zone volumes are children with their zone scripts. Tests call the
// zone scripts' reports and the systems directly, so every step is in their hands.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/content/assets.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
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
    void SetUp() override {
        BattleFixture::SetUp();
        start("Battle");
    }

    // A unit of one side (tag "Friendly" or "Enemy"; `tag` overrides it, "" for untagged).
    Fighter unit(const std::string& name, bool friendly, engine::Vec3 at = {0, 0, 0},
                 const char* tag = nullptr) {
        Fighter f;
        engine::Scene& scene = *engine->scene();
        f.root = &scene.createObject(name);
        f.root->setTag(tag ? tag : (friendly ? "Friendly" : "Enemy"));
        f.root->setLayer("AliveUnit");
        f.root->transform().setPosition(at);
        f.root->addComponent<engine::Rigidbody>();
        f.body = &f.root->addComponent<engine::CapsuleCollider>();
        auto& animator = f.root->addComponent<engine::Animator>();
        animator.setController(engine->assets().get<engine::AnimatorController>("Unit"));
        auto& agent = f.root->addComponent<engine::NavMeshAgent>();
        auto& info = f.root->addComponent<EcsInfoMB>();
        f.detection = &zone<DetectionZoneMB>(*f.root, "DetectionZone", 8);
        f.melee = &zone<MeleeZoneMB>(*f.root, "MeleeZone", 1.5f);
        f.range = &zone<RangeZoneMB>(*f.root, "RangeZone", 6);

        f.entity = world().NewEntity();
        const int e = f.entity;
        ViewComponent& v = pool<ViewComponent>().Add(e);
        v.EntityNumber = e;
        v.GameObject = f.root;
        v.Transform = &f.root->transform();
        v.EcsInfoMB = &info;
        pool<UnitTag>().Add(e);
        pool<FractionComponent>().Add(e).isFriendly = friendly;
        pool<Animable>().Add(e).Animator = &animator;
        pool<Movable>().Add(e).NavMeshAgent = &agent;
        Targetable& t = pool<Targetable>().Add(e);
        t.MeleeZone = f.melee ? &f.melee->object() : nullptr;
        t.RangeZone = f.range ? &f.range->object() : nullptr;
        pool<LevelComponent>().Add(e).Value = 1;
        pool<HealthComponent>().Add(e) = {100, 100};
        pool<DamageComponent>().Add(e).Value = 10;
        pool<ElementalComponent>().Add(e).CurrentType = ElementalType::Default;
        pool<DroppingGoldComponent>().Add(e).GoldValue = 5;
        info.Init(&world(), e);
        return f;
    }

    template <class Z>
    Z& zone(engine::SceneObject& owner, const char* name, float radius) {
        engine::SceneObject& o = engine->scene()->createObject(name, &owner.transform());
        o.setLayer("Zone");
        auto& c = o.addComponent<engine::SphereCollider>();
        c.isTrigger = true;
        c.radius = radius;
        return o.addComponent<Z>();
    }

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
