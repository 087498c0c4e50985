#pragma once
// Gives a new player the starting card: on a save whose settings say the starting deck has not
// been given (Settings.BaseDeck false) and whose deck holds no card in any slot, deck slot 0
// becomes catalogue entry _startMonster with LevelCard 0, BaseDeck turns true and the deck file
// is written. A deck that holds a card is never written over, whatever BaseDeck says (settings
// that fell back to their defaults say false about a deck that loaded fine): the flag is then
// only set. The settings file is not written here; the flag reaches it with the next settings
// save.
#include "ecs/ecs.hpp"

namespace game {

class GameState;

class InitBaseDeck : public ecs::System {
public:
    ecs::SharedRef<GameState> state{this};
    int _startMonster = 1;  // catalogue index of the starting card

    // Throws (naming EcsStartup._monsterStorage) when the card is due and the catalogue is
    // missing or has no entry _startMonster; the deck is then left as loaded.
    void Init() override;
};

}  // namespace game
