// The scene-to-entity link: a collider leads to the entity of the EcsInfoMB on its own object,
// never to one found on a parent, and a link that is missing or never initialised is named in
// the log instead of giving an entity.
#include "engine/physics/collider.h"
#include "game/combat/ecs_info_mb.h"
#include "tests/game/battle_fixture.h"

namespace game::test {
namespace {

using SceneLinkTest = BattleFixture;

TEST_F(SceneLinkTest, ACollidersEntityComesFromItsOwnObjectOnly) {
    start("Battle");
    engine::SceneObject& unit = object("PlacedUnit");
    const int u = entityOf("PlacedUnit");
    ASSERT_GE(u, 0);

    auto& body = unit.addComponent<engine::SphereCollider>();
    EXPECT_EQ(EcsInfoMB::EntityBehind(body, "Reader"), u);

    // A collider on a child of the unit is not the unit.
    engine::SceneObject& child = engine->scene()->createObject("Hand", &unit.transform());
    auto& hand = child.addComponent<engine::SphereCollider>();
    EXPECT_EQ(EcsInfoMB::EntityBehind(hand, "Reader"), -1);
    EXPECT_TRUE(logged("Reader: collider object 'Hand' carries no EcsInfoMB"));

    // A link the set-up never reached has no entity yet.
    engine::SceneObject& stray = engine->scene()->createObject("Stray");
    stray.addComponent<EcsInfoMB>();
    auto& strayBody = stray.addComponent<engine::SphereCollider>();
    EXPECT_EQ(EcsInfoMB::EntityBehind(strayBody, "Reader"), -1);
    EXPECT_TRUE(logged("Reader: the EcsInfoMB of 'Stray' was never given its entity"));
}

}  // namespace
}  // namespace game::test
