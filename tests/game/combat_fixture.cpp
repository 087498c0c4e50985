/*
 * Builds combat units by hand in the battle scene that the set-up starts. A unit's scene side
 * comes first: a root object with body, animator and agent, plus three zone children. Its entity
 * in the scene's world follows, with components that point at those parts, and the link from the
 * object to the entity is filled in last. The returned fighter holds bare pointers into the scene,
 * so it can be used only while that scene lives.
 */
#include "tests/game/combat_fixture.h"

#include "engine/animation/animator.h"
#include "engine/content/assets.h"
#include "engine/navigation/navigation.h"
#include "engine/scene/scene.h"

namespace game::test {

void CombatFixture::SetUp() {
    BattleFixture::SetUp();
    start("Battle");
}

Fighter CombatFixture::unit(const std::string& name, bool friendly, engine::Vec3 at,
                            const char* tag) {
    Fighter f;
    engine::Scene& scene = *engine->scene();
    f.root = &scene.createObject(name);
    // Only a null tag falls back to the side's own; an empty string is not null and is set as it
    // stands.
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
    // Tests that go from a collider to its entity depend on this call: a link that was not
    // initialised answers -1.
    info.Init(&world(), e);
    return f;
}

engine::SceneObject& CombatFixture::zoneObject(engine::SceneObject& owner, const char* name,
                                               float radius) {
    engine::SceneObject& o = engine->scene()->createObject(name, &owner.transform());
    o.setLayer("Zone");
    auto& c = o.addComponent<engine::SphereCollider>();
    c.setTrigger(true);
    c.setRadius(radius);
    return o;
}

}  // namespace game::test
