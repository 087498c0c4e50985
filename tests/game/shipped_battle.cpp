/*
 * Brings the shipped level to a running fight by loading scene 1, pressing Play in the main menu
 * and stepping frames until the camera flight is over.
 */
#include "tests/game/shipped_battle.h"

#include "engine/scene/scene.h"
#include "game/core/start_settings.h"
#include "game/core/tutorial.h"
#include "game/hub/menu_mb.h"

namespace game::test {

void ShippedBattleFixture::SetUp() {
    GameFixture::SetUp();
    Tutorial::ResetForTests();
    MakeEngine(MERGEFRONT_CONTENT_DIR);
    ASSERT_EQ(WriteStartSettings(*engine, {1, 5}), "");
    ASSERT_TRUE(engine->loadSceneNow(1));
    engine->frame(kDt);
    startup = engine->scene()->findObjectOfType<EcsStartup>();
    ASSERT_TRUE(startup && startup->state());
    ui().MainMenu->Play();
    runFor(3.5f);  // the camera flight ends at the battle pose and switches the fight on
}

void ShippedBattleFixture::TearDown() {
    engine.reset();
    Tutorial::ResetForTests();
    GameFixture::TearDown();
}

void ShippedBattleFixture::runFor(float seconds) {
    // Steps in whole frames, so 3.5 s takes about 210 of them; zero or less runs none.
    for (float t = 0; t < seconds; t += kDt) engine->frame(kDt);
}

}  // namespace game::test
