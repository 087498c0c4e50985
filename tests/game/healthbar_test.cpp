// Health bars: sizing and side colour, hits that empty the bar or the shield, every bar drawn
// by one shared canvas over its own unit, following the unit's life (hidden with a dead unit,
// gone with a destroyed one).
#include <fmt/core.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/content/template.h"
#include "engine/content/assets.h"
#include "engine/scene/camera.h"
#include "engine/ui/canvas.h"
#include "game/battlefield/components.h"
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

// Every bar of the battle is drawn by one canvas: each over its own unit, its fill in its
// side's colour and as wide as its health. A hit redraws only its own bar; a dead unit's bar is
// not drawn and a destroyed unit takes its bar along.
TEST_F(HealthbarTest, EveryBarIsDrawnOnOneCanvasOverItsOwnUnit) {
    HealthbarMB& enemy = spawn(false);
    HealthbarMB& friendly = spawn(true);
    engine::SceneObject* onScreen = enemy.screenObject();
    ASSERT_NE(onScreen, nullptr);
    engine::Transform* shared = onScreen->transform().parent();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->parent(), nullptr);  // drawn on the screen, not in the unit
    EXPECT_EQ(shared->object().name(), HealthbarMB::kCanvasName);
    EXPECT_EQ(friendly.screenObject()->transform().parent(), shared);
    const auto* canvas = shared->object().getComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);

    // The fill drawn in a colour (left edge, width), if one is drawn.
    auto fill = [&](engine::Color colour) -> std::optional<std::pair<float, float>> {
        std::vector<engine::UiDrawItem> items;
        canvas->buildDrawList(items);
        for (const auto& it : items)
            if (it.kind == engine::UiDrawItem::Kind::Image && it.color == colour)
                return std::pair{it.corners[0].x, it.corners[2].x - it.corners[0].x};
        return std::nullopt;
    };
    const auto* camera = engine::Camera::Main(*engine->scene());
    for (int i = 0; i < 3; ++i) {
        engine->frame(0.2f);  // the camera flies, the unit walks
        for (HealthbarMB* bar : {&enemy, &friendly}) {
            const engine::Vec3 screen = camera->worldToScreenPoint(bar->transform().position());
            const engine::Vec3 at = bar->_healthBar->transform().position();
            EXPECT_NEAR(at.x, screen.x, 0.5f);
            EXPECT_NEAR(at.y, screen.y, 0.5f);
            const auto drawn = fill(bar->_image->color);
            ASSERT_TRUE(drawn);
            const engine::Rect r =
                bar->_healthBar->getComponent<engine::RectTransform>()->screenRect();
            EXPECT_NEAR(drawn->first, r.min.x, 0.5f);
            EXPECT_NEAR(drawn->second, r.size.x, 0.5f);
        }
    }

    const float full = fill(HealthbarMB::kEnemyColor)->second;
    const auto friendlyBefore = fill(HealthbarMB::kFriendlyColor);
    enemy.SetMaxHealth(100);
    enemy.UpdateHealth(25);
    engine->frame(1.0f / 60);
    EXPECT_NEAR(fill(HealthbarMB::kEnemyColor)->second, full * 0.25f, 0.5f);
    EXPECT_NEAR(fill(HealthbarMB::kFriendlyColor)->second, friendlyBefore->second, 0.5f);

    engine::SceneObject& unit = enemy.transform().parent()->object();
    unit.setActive(false);
    engine->frame(1.0f / 60);
    EXPECT_FALSE(fill(HealthbarMB::kEnemyColor));
    unit.setActive(true);
    engine->frame(1.0f / 60);
    EXPECT_TRUE(fill(HealthbarMB::kEnemyColor));
    const unsigned long long id = onScreen->id();
    engine->scene()->destroy(unit);
    engine->frame(1.0f / 60);
    engine->frame(1.0f / 60);
    EXPECT_EQ(engine->scene()->findById(id), nullptr);
    EXPECT_FALSE(fill(HealthbarMB::kEnemyColor));
    EXPECT_TRUE(fill(HealthbarMB::kFriendlyColor));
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

// A bar that stands still is left alone, and is put over its unit again as soon as anything its
// place on the screen depends on changes: its unit, its own point, the camera, the screen.
TEST_F(HealthbarTest, AStandingBarFollowsWhateverMovesIt) {
    HealthbarMB& bar = spawn(true);  // bought onto a board place: it stands
    for (int i = 0; i < 15; ++i) engine->frame(0.2f);  // the camera flight is over
    engine::Camera& camera = *engine::Camera::Main(*engine->scene());
    engine::Transform& unit = *bar.transform().parent();
    const auto* canvas =
        bar.screenObject()->transform().parent()->object().getComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"nothing", [] {}},
        {"its unit put elsewhere",
         [&] { unit.setPosition(unit.position() + engine::Vec3(1.5f, 0, 0.5f)); }},
        {"its point raised",
         [&] {
             bar.transform().setLocalPosition(bar.transform().localPosition() +
                                              engine::Vec3(0, 0.5f, 0));
         }},
        {"the camera moved",
         [&] {
             camera.transform().setPosition(camera.transform().position() + engine::Vec3(0, 2, 0));
         }},
        {"the camera widened", [&] { camera.fieldOfView += 10; }},
        {"the screen made taller", [&] { engine->setScreenSize(540, 1100); }},
        {"the screen resized", [&] { engine->setScreenSize(720, 1280); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // Two frames: a new screen size scales the canvas in the frame's layout, after the bar
        // was placed for it, and the bar is put right at the next frame.
        engine->frame(1.0f / 60);
        engine->frame(1.0f / 60);
        const engine::Vec3 screen = camera.worldToScreenPoint(bar.transform().position());
        const engine::Vec3 at = bar._healthBar->transform().position();
        EXPECT_NEAR(at.x, screen.x, 0.5f);
        EXPECT_NEAR(at.y, screen.y, 0.5f);
        // Drawn there too: the fill's left edge is the bar's.
        std::vector<engine::UiDrawItem> items;
        canvas->buildDrawList(items);
        const engine::Rect r = bar._healthBar->getComponent<engine::RectTransform>()->screenRect();
        const auto fill = std::find_if(items.begin(), items.end(), [&](const auto& it) {
            return it.color == HealthbarMB::kFriendlyColor;
        });
        ASSERT_NE(fill, items.end());
        EXPECT_NEAR(fill->corners[0].x, r.min.x, 0.5f);
    }
}

// A standing bar sleeps through its Update calls, and each change of what it shows wakes it
// for the frame that puts it right: placed over its unit and shown while it has health,
// hidden without, asleep again once nothing is left to do.
TEST_F(HealthbarTest, AStandingBarSleepsUntilWhatItShowsChanges) {
    HealthbarMB& bar = spawn(true);
    for (int i = 0; i < 15; ++i) engine->frame(0.2f);  // the camera flight is over
    EXPECT_TRUE(bar.updateAsleep());
    engine::Camera& camera = *engine::Camera::Main(*engine->scene());
    engine::Transform& unit = *bar.transform().parent();
    struct Case {
        const char* what;
        std::function<void()> change;
        bool shown;
    };
    const Case cases[] = {
        {"hit", [&] { bar.SetHealth(40); }, true},
        {"hidden from outside", [&] { bar.Disable(); }, true},
        {"emptied", [&] { bar.UpdateHealth(0); }, false},
        {"shown while empty", [&] { bar.Enableble(); }, false},
        {"its unit moved while empty",
         [&] { unit.setPosition(unit.position() + engine::Vec3(0.5f, 0, 0)); }, false},
        {"healed", [&] { bar.SetMaxHealth(80); }, true},
        {"the camera moved",
         [&] {
             camera.transform().setPosition(camera.transform().position() + engine::Vec3(0, 1, 0));
         },
         true},
        {"disabled and enabled",
         [&] {
             bar.setEnabled(false);
             engine->frame(1.0f / 60);
             unit.setPosition(unit.position() + engine::Vec3(-0.5f, 0, 0));
             bar.setEnabled(true);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        engine->frame(1.0f / 60);
        EXPECT_TRUE(bar.updateAsleep());
        EXPECT_EQ(bar._healthBar->activeSelf(), c.shown);
        if (!c.shown) continue;
        const engine::Vec3 screen = camera.worldToScreenPoint(bar.transform().position());
        const engine::Vec3 at = bar._healthBar->transform().position();
        EXPECT_NEAR(at.x, screen.x, 0.5f);
        EXPECT_NEAR(at.y, screen.y, 0.5f);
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
