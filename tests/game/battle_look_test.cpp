// How the shipped battle shows what happens on the board (level 1's scene after the camera
// flight, the starting Vuvov card): a bought monster stands square to the camera and faces it
// on every slot, its price pops out of the coin counter and it appears in a burst, springing up
// from small; all of it, like every effect of the game, is over within a second.
#include <fmt/core.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/content/template.h"
#include "engine/content/assets.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/scene/camera.h"
#include "engine/ui/ui.h"
#include "engine/ui/widgets.h"
#include "game/battlefield/buy_card_mb.h"
#include "game/battlefield/buy_feedback.h"
#include "game/core/components.h"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"
#include "game/core/resources_mb.h"
#include "game/core/scripts.h"
#include "game/core/start_settings.h"
#include "game/core/startup.h"
#include "game/core/tutorial.h"
#include "game/hub/menu_mb.h"
#include "tests/game/shipped_battle.h"

namespace game::test {
namespace {

class BattleLookTest : public ShippedBattleFixture {
protected:
    void SetUp() override {
        ShippedBattleFixture::SetUp();
        state().AddPlayerGold(500);
    }
    engine::Transform& board() {
        return *startup->world()->GetPool<ViewComponent>().Get(state().BoardEntity).Transform;
    }
    // The monster's root on slot `i`, or null.
    engine::SceneObject* onSlot(int i) {
        engine::Transform& slot = board().child(size_t(i));
        return slot.childCount() ? &slot.child(0).object() : nullptr;
    }
    engine::Text& coins() { return *ui().Resources->_playerCoinAmount; }
};

// Seen from that high, a monster standing straight up would show its top and lean away from
// the middle of the view; on the board each stands at right angles to the camera's view, its
// face turned to it, on every slot.
TEST_F(BattleLookTest, MonstersOnTheBoardStandSquareToTheCameraAndFaceIt) {
    const engine::Camera& camera = *engine::Camera::Main(*engine->scene());
    const engine::Vec3 view = camera.transform().forward();
    const engine::Vec3 screenUp = camera.transform().rotation() * engine::Vec3(0, 1, 0);
    const size_t slots = board().childCount();
    ASSERT_EQ(slots, 10u);
    for (size_t i = 0; i < slots; ++i) {
        ui().BuyCard->BuyUnit(0);
        engine->frame(kDt);
    }
    for (size_t i = 0; i < slots; ++i) {
        SCOPED_TRACE("slot " + std::to_string(i));
        engine::SceneObject* unit = onSlot(int(i));
        ASSERT_NE(unit, nullptr);
        const engine::Quat r = unit->transform().rotation();
        EXPECT_NEAR(glm::dot(r * engine::Vec3(0, 1, 0), screenUp), 1, 1e-3f);
        EXPECT_NEAR(glm::dot(r * engine::Vec3(0, 0, 1), view), -1, 1e-3f);
    }
}

TEST_F(BattleLookTest, ABuyPopsThePriceAndTheMonsterAppearsInABurst) {
    const int cost =
        ui().BuyCard->transform().child(0).object().getComponentInChildren<CardInfo>(true)->Cost;
    ui().BuyCard->BuyUnit(0);
    // The price, on its plate just below the counter's.
    engine::Transform* counter = coins().transform().parent();
    engine::Transform* pop = counter->find("CoinPop");
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->object().getComponentInChildren<engine::Text>(true)->text,
              fmt::format("-{}", cost));
    const float counterBottom =
        counter->object().getComponent<engine::RectTransform>()->screenRect().min.y;
    engine->frame(kDt);
    EXPECT_LE(pop->object().getComponent<engine::RectTransform>()->screenRect().max().y,
              counterBottom + 1);

    // The monster, in the burst, its model springing up to the size of its level.
    engine::SceneObject* unit = onSlot(0);
    ASSERT_NE(unit, nullptr);
    EXPECT_NE(unit->transform().find("SpawnBurst"), nullptr);
    engine::SceneObject* model = nullptr;
    for (engine::Transform* c : unit->transform().children())
        if (c->object().name().rfind("Vuvov_L1", 0) == 0) model = &c->object();
    ASSERT_NE(model, nullptr);
    const float full = engine->assets()
                           .get<engine::Template>("models/Vuvov_L1")
                           ->description()
                           .value("scale", 1.0f);
    EXPECT_LT(model->transform().localScale().x, full * 0.8f);

    // Within a second all is over: the monster at its size, both effects gone.
    const engine::ObjectRef<engine::SceneObject> popRef(&pop->object());
    runFor(1.0f);
    EXPECT_FALSE(popRef);
    EXPECT_EQ(unit->transform().find("SpawnBurst"), nullptr);
    EXPECT_NEAR(model->transform().localScale().x, full, 1e-3f);
}

// Every effect is short: each template ends itself within a second of being placed.
TEST(BattleEffects, EveryEffectEndsItselfWithinASecond) {
    namespace fs = std::filesystem;
    const fs::path templates = fs::path(MERGEFRONT_CONTENT_DIR) / "templates";
    std::vector<fs::path> files{templates / "ui" / "CoinPop.json"};
    for (const auto& f : fs::directory_iterator(templates / "effects")) files.push_back(f.path());
    ASSERT_GE(files.size(), 14u);  // the element bursts, hits, shots, coins, abilities, the buy
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.filename().string());
        std::ifstream in(f);
        const nlohmann::json root = nlohmann::json::parse(in);
        float lifetime = -1;
        for (const auto& c : root.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "AutoDestroy") lifetime = c.value("lifetime", 1.0f);
        EXPECT_GT(lifetime, 0) << "no AutoDestroy on the root";
        EXPECT_LT(lifetime, 1.0f);
    }
}

}  // namespace
}  // namespace game::test
