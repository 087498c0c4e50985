#include "game/hub/init_base_deck.h"

#include <fmt/core.h>

#include <stdexcept>

#include "engine/content/assets.h"
#include "engine/runtime/engine.h"
#include "game/core/game_state.h"

namespace game {

void InitBaseDeck::Init() {
    GameState& s = *state;
    if (s.Settings.BaseDeck) return;
    for (const UnitData& card : s.Deck.DeckPlayer) {
        if (card.empty()) continue;
        // The deck was played with: the flag was lost, not the deck.
        s.Settings.BaseDeck = true;
        s.engine().log().info(
            "InitBaseDeck: the settings say the starting card was never given, but the deck "
            "already holds cards; the deck is kept as it is");
        return;
    }

    const GetMonster* catalogue = s._monsterStorage;
    if (!catalogue || _startMonster < 0 ||
        _startMonster >= static_cast<int>(catalogue->monster.size()) ||
        !catalogue->monster[_startMonster])
        throw std::runtime_error(fmt::format(
            "InitBaseDeck: the starting card is catalogue entry {}, but EcsStartup._monsterStorage "
            "{}; give the scene's EcsStartup a catalogue with at least {} monsters",
            _startMonster,
            catalogue
                ? fmt::format("('{}') has {} entries", catalogue->id(), catalogue->monster.size())
                : std::string("is not set"),
            _startMonster + 1));
    const MonsterStorage& m = *catalogue->monster[_startMonster];

    // Everything the catalogue entry and the card share but Prefabs; UniqueID (which the
    // entry lacks) and Prefabs of the slot stay as they are.
    UnitData& slot = s.Deck.DeckPlayer[0];
    engine::CopyFields(m, slot, {"Prefabs"});
    slot.LevelCard = 0;

    s.Settings.BaseDeck = true;
    s.SaveDeck();
}

}  // namespace game
