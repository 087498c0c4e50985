// Whole frames of the real game, headless: the first level's battle after the opening flight,
// with 0 or 10 bought monsters on the board. Run: mergefront-bench --benchmark_filter=BattleFrame
#include <benchmark/benchmark.h>

#include <exception>
#include <string>

#include "bench/measure.h"
#include "bench/first_battle.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "game/battlefield/buy_card_mb.h"
#include "game/core/game_state.h"

namespace {

void BM_BattleFrame(benchmark::State& state) {
    const int monsters = static_cast<int>(state.range(0));
    bench::FirstBattle battle;
    auto* buy = battle.error().empty()
                    ? battle.engine().scene()->findObjectOfType<game::BuyCardMB>(true)
                    : nullptr;
    if (!buy) {
        state.SkipWithError(battle.error().empty() ? "the first level has no buy cards"
                                                   : battle.error().c_str());
        return;
    }
    battle.state().AddPlayerGold(1000);
    try {
        for (int i = 0; i < monsters; ++i) {
            buy->BuyUnit(0);
            battle.frame();  // the spawn system builds it
        }
    } catch (const std::exception& e) {
        const std::string why = std::string(e.what()) + "; first logged error: " +
                                battle.firstLoggedError();
        state.SkipWithError(why.c_str());
        return;
    }
    battle.frames(120);  // the purchase tweens end
    bench::MeasureFrames(state, battle);
    state.counters["objects"] = static_cast<double>(battle.engine().scene()->objectCount());
}
BENCHMARK(BM_BattleFrame)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
