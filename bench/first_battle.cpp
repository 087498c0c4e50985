/*
 * Boots the game into a battle entirely inside the constructor, then lets callers advance it in
 * fixed steps. A boot step that fails stores its reason in error_ and returns early, so the object
 * still exists but may be only half set up. Callers therefore check error() before they use the
 * battle. The destructor takes the engine down and then deletes the data folder.
 */
#include "bench/first_battle.h"

#include <random>

#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"
#include "game/core/startup.h"
#include "game/core/tutorial.h"
#include "game/game.h"
#include "game/hub/menu_mb.h"

namespace bench {

// The random suffix gives each battle its own folder, so runs side by side are unlikely to share
// saved data.
FirstBattle::FirstBattle(Start start, const Window* drawn)
    : data_(std::filesystem::temp_directory_path() /
            ("mergefront-bench-battle-" + std::to_string(std::random_device{}()))) {
    engine::EngineConfig cfg;
    cfg.contentDir = MERGEFRONT_CONTENT_DIR;
    cfg.dataDir = data_;
    cfg.consoleLog = false;
    cfg.seed = 7;
    engine_ = std::make_unique<engine::Engine>(cfg);
    game::InstallServices(*engine_);
    if (drawn) {
        std::string why;
        window_ = engine::PlatformWindow::Open(*engine_, "mergefront-bench", drawn->width,
                                               drawn->height, why);
        // Returning here leaves startup_ null, so state() and world() must not be called
        // afterwards.
        if (!window_) {
            error_ = "no window to draw the battle in (" + why + "); run under xvfb-run -a";
            return;
        }
        renderer_ = &engine_->addService<engine::GlRenderer>(*engine_);
    } else {
        engine_->addService<engine::NullRenderer>();
    }
    using game::Tutorial;
    Tutorial::CurrentStage =
        start == Start::Tutorial ? Tutorial::Stage::TwoBuysMonsters : Tutorial::Stage::TutorialsOver;
    Tutorial::StageIsEnable = false;
    Tutorial::TwoBuysMonsters::_SpawnsCurrentValue = 0;
    Tutorial::MergeMonsters::_monstersIsMerged = false;
    Tutorial::DragAndDropMonster::_tryDropSoFar = false;
    Tutorial::DragAndDropMonster::_monsterIsDropped = false;
    Tutorial::OpenCollection::_collectionIsOpened = false;
    Tutorial::DragAndDropNewCardInDeck::_panelIsOpened = false;
    // A fresh data folder: the boot scene opens the first level.
    engine_->loadSceneNow(0);
    frames(3);
    startup_ = engine_->scene()->findObjectOfType<game::EcsStartup>(true);
    if (!startup_ || !startup_->state() || !startup_->world()) {
        error_ = "the first level did not start: " + firstLoggedError();
        return;
    }
    // state() and world() can be used from here on, because the check above has ruled out null.
    if (start == Start::FromMenu) {
        auto& interfaces = world().GetPool<game::InterfaceComponent>();
        game::MenuMB* menu = interfaces.Has(state().InterfaceEntity)
                                 ? interfaces.Get(state().InterfaceEntity).MainMenu.get()
                                 : nullptr;
        if (!menu) {
            error_ = "the first level has no main menu: " + firstLoggedError();
            return;
        }
        menu->Play();
    }
    // 240 frames of 1/60 s are 4 s of game time, about twice the flight. Both kinds of start play
    // them, but only FromMenu then requires FightSystems.
    frames(240);  // the camera flight takes about 2 s
    if (start == Start::FromMenu && !state().FightSystems)
        error_ = "the fight did not start after the camera flight: " + firstLoggedError();
}

std::string FirstBattle::firstLoggedError() const {
    for (const engine::LogEntry& e : engine_->log().entries())
        if (e.level == engine::LogLevel::Error) return std::string(e.text);
    return {};
}

// The engine goes first, so nothing it owns still uses the folder when it is removed. The
// error_code overload reports a failed removal without throwing out of the destructor.
FirstBattle::~FirstBattle() {
    engine_->shutdown();
    engine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(data_, ec);
}

game::GameState& FirstBattle::state() {
    return *startup_->state();
}

ecs::World& FirstBattle::world() {
    return *startup_->world();
}

// Each call advances the game by kFrame however long the work really took. The swap follows the
// engine's frame, so it shows what was just drawn.
void FirstBattle::frame() const {
    engine_->frame(kFrame);
    if (window_) window_->swap();  // as the window loop shows a frame
}

void FirstBattle::frames(int count) const {
    for (int i = 0; i < count; ++i) frame();
}

}  // namespace bench
