/*
 * Saves the settings, the deck and the collection over and over, with contents derived from the
 * round number, so that what a killed process left behind can be recognised on the next start.
 */
#include "app/save_stress.h"

#include <cstdio>

#include "ecs/ecs.hpp"
#include "engine/runtime/engine.h"
#include "game/core/game_state.h"

namespace app {

int RunSaveStress(engine::Engine& engine) {
    ecs::World world;
    game::GameState state(&world, nullptr, nullptr, nullptr, engine);
    std::printf("ready %d\n", state.Settings.Level);
    std::fflush(stdout);
    for (int n = state.Settings.Level + 1; n > 0; ++n) {
        state.Settings.Level = n;
        game::UnitData card;
        card.MonsterID = game::MonstersID::Value::Vuvov;
        card.LevelCard = n;
        card.Health = float(n);
        state.Deck.DeckPlayer[0] = card;
        state.Collection.CollectionUnits.assign(size_t(1 + n % 7), card);
        // The save calls hand back nothing that is used here; a failure shows as a higher count of
        // logged errors.
        const size_t errors = engine.log().texts(engine::LogLevel::Error).size();
        state.SaveGameSetting();
        state.SaveDeck();
        state.SaveCollection();
        if (engine.log().texts(engine::LogLevel::Error).size() != errors) return 1;
        std::printf("saved %d\n", n);
        std::fflush(stdout);
    }
    return 1;
}

}  // namespace app
