// Health bars: sizing and side colour, hits that empty the bar or the shield, the bar kept over
// its unit on screen, and its canvas following the unit's life (hidden with a dead unit, gone
// with a destroyed one).
#include <fmt/core.h>

#include "engine/content/template.h"
#include "engine/content/assets.h"
#include "engine/scene/camera.h"
#include "engine/ui/canvas.h"
#include "game/combat/healthbar_mb.h"
#include "game/core/scripts.h"
#include "tests/game/battle_fixture.h"

namespace game::test {
namespace {

class HealthbarTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        start("Battle");
    }
    // A spawned unit's bar.
    HealthbarMB& spawn(bool friendly) {
        MonsterVisualAndAnimations v;
        v.ModelPrefab = engine->assets().get<engine::Template>("MeleeModel");
        engine::Transform* slot = friendly ? &object("Board/Slot1").transform() : nullptr;
        const int e = world().NewEntity();
        pool<MonsterSpawnEvent>().Add(e).Invoke(
            slot ? slot->position() : engine::Vec3(0, 0, 10), engine::Quat(1, 0, 0, 0), friendly, 5,
            1, 10, 100, 3, ElementalType::Fire, MonstersID::Value::Vuvov, {v}, slot);
        engine->frame(1.0f / 60);
        HealthbarMB* bar = nullptr;
        for (ecs::Entity u : world().Filter<ecs::Inc<UnitTag>>())
            if (auto* b = pool<ViewComponent>().Get(u).HealthBarMB.get()) bar = b;
        if (!bar) throw std::runtime_error("no unit with a health bar was spawned");
        return *bar;
    }
};

TEST_F(HealthbarTest, SizingColourAndEmptying) {
    HealthbarMB& bar = spawn(true);
    bar.SetMaxHealth(120);
    EXPECT_EQ(bar._slider->maxValue, 120);
    EXPECT_EQ(bar._slider->value, 120);
    EXPECT_EQ(bar._amount->text, "120");
    EXPECT_EQ(bar._image->color, HealthbarMB::kFriendlyColor);

    bar.UpdateHealth(37.5f);
    EXPECT_EQ(bar._slider->value, 37.5f);
    EXPECT_EQ(bar._amount->text, "37.5");
    EXPECT_TRUE(bar._healthBar->activeSelf());

    // Empty: hidden in the same call, and it stays hidden frame after frame.
    bar.UpdateHealth(0);
    EXPECT_FALSE(bar._healthBar->activeSelf());
    engine->frame(1.0f / 60);
    engine->frame(1.0f / 60);
    EXPECT_FALSE(bar._healthBar->activeSelf());
}

TEST_F(HealthbarTest, ShieldShowsWhileUpAndHidesWhenAHitEmptiesIt) {
    HealthbarMB& bar = spawn(false);
    engine::SceneObject& shield = bar._sliderShield->object();
    EXPECT_FALSE(shield.activeSelf());  // hidden from Init on
    bar.SetMaxShield(50);
    bar.ShieldUpdate(20);
    EXPECT_TRUE(shield.activeSelf());
    EXPECT_EQ(bar._sliderShield->maxValue, 50);
    EXPECT_EQ(bar._sliderShield->value, 20);
    bar.ShieldUpdate(0);
    EXPECT_FALSE(shield.activeSelf());
    EXPECT_EQ(bar._durabilityCurrent, 0);
}

TEST_F(HealthbarTest, TheBarStaysOverItsUnitOnScreen) {
    HealthbarMB& bar = spawn(false);
    engine::SceneObject* canvas = bar.canvasObject();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->transform().parent(), nullptr);  // drawn on the screen, not in the unit
    const auto* camera = engine::Camera::Main(*engine->scene());
    for (int i = 0; i < 3; ++i) {
        engine->frame(0.2f);  // the camera flies, the unit walks
        const engine::Vec3 screen = camera->worldToScreenPoint(bar.transform().position());
        const engine::Vec3 at = bar._healthBar->transform().position();
        EXPECT_NEAR(at.x, screen.x, 0.5f);
        EXPECT_NEAR(at.y, screen.y, 0.5f);
    }

    // A dead unit is hidden, and its bar's canvas with it; a destroyed unit takes it along.
    engine::SceneObject& unit = bar.transform().parent()->object();
    unit.setActive(false);
    EXPECT_FALSE(canvas->activeSelf());
    unit.setActive(true);
    EXPECT_TRUE(canvas->activeSelf());
    const unsigned long long id = canvas->id();
    engine->scene()->destroy(unit);
    engine->frame(1.0f / 60);
    engine->frame(1.0f / 60);
    EXPECT_EQ(engine->scene()->findById(id), nullptr);
}

// From the frame a monster is made in, bought onto a slot or sent by an enemy base, its bar
// stands on the top of its model (the test model is a capsule two units tall, centred on the
// feet) and is drawn there: not where the bar's canvas was left, for one frame, before it jumps.
TEST_F(HealthbarTest, ABarIsOnItsMonstersHeadFromItsFirstFrame) {
    const auto* camera = engine::Camera::Main(*engine->scene());
    for (bool friendly : {true, false}) {
        SCOPED_TRACE(friendly ? "bought" : "enemy");
        HealthbarMB& bar = spawn(friendly);
        EXPECT_NEAR(bar.transform().localPosition().y, 1.0f, 1e-4f);
        const engine::Vec3 screen = camera->worldToScreenPoint(bar.transform().position());
        const engine::Vec3 at = bar._healthBar->transform().position();
        EXPECT_NEAR(at.x, screen.x, 2.0f);
        EXPECT_NEAR(at.y, screen.y, 2.0f);
    }
}

TEST_F(HealthbarTest, BarsThatCannotWork) {
    // A bar whose parent is not a unit stays red and says so.
    engine::SceneObject& loose = engine->scene()->createObject("LooseBar");
    auto& orphan = loose.addComponent<HealthbarMB>();
    orphan.SetMaxHealth(10);
    EXPECT_TRUE(logged("HealthbarMB on 'LooseBar': the bar's parent carries no UnitTagMB"));

    // A bar that was never given the world cannot follow the camera.
    EXPECT_THROW(orphan.CameraFollow(), std::runtime_error);
    engine->log().clearEntries();
    engine->frame(1.0f / 60);
    EXPECT_TRUE(logged("Init(world, state) has not run"));
}

}  // namespace
}  // namespace game::test
