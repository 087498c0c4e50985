// Whole frames of the real game, headless: the first level's battle after the opening flight,
// with 0 or 10 bought monsters on the board. Run: mergefront-bench --benchmark_filter=BattleFrame
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "engine/animation/animator.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui.h"
#include "game/battlefield/buy_card_mb.h"
#include "game/core/game_state.h"
#include "game/core/startup.h"
#include "game/game.h"

namespace {

void BM_BattleFrame(benchmark::State& state) {
    const int monsters = static_cast<int>(state.range(0));
    const auto data = std::filesystem::temp_directory_path() /
                      ("mergefront-bench-battle-" + std::to_string(std::random_device{}()));
    {
        engine::EngineConfig cfg;
        cfg.contentDir = MERGEFRONT_CONTENT_DIR;
        cfg.dataDir = data;
        cfg.consoleLog = false;
        cfg.seed = 7;
        engine::Engine eng(cfg);
        engine::InstallPhysics(eng);
        engine::InstallAnimation(eng);
        engine::InstallNavigation(eng);
        game::RegisterGame(eng);
        engine::InstallUi(eng);
        eng.addService<engine::NullRenderer>();
        // A fresh data folder: the boot scene opens the first battle; the flight takes ~2 s.
        eng.loadSceneNow(0);
        for (int i = 0; i < 240; ++i) eng.frame(1.0f / 60);
        auto* startup = eng.scene()->findObjectOfType<game::EcsStartup>(true);
        auto* buy = eng.scene()->findObjectOfType<game::BuyCardMB>(true);
        if (!startup || !buy || !startup->state()) {
            state.SkipWithError("the first level did not start (see the content check tests)");
            return;
        }
        startup->state()->AddPlayerGold(1000);
        for (int i = 0; i < monsters; ++i) {
            buy->BuyUnit(0);
            eng.frame(1.0f / 60);  // the spawn system builds it
        }
        for (auto _ : state) eng.frame(1.0f / 60);
        state.counters["objects"] = static_cast<double>(eng.scene()->objectCount());
        eng.shutdown();
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}
BENCHMARK(BM_BattleFrame)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
