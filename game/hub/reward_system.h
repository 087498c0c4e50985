#pragma once
// Decides the reward of a won battle (a RewardComponentEvent) the frame after the win, stores it
// and puts it face down on the reward card (child 1 of InterfaceComponent.RewardHolder, hidden
// until the player turns it over):
//   - at tutorial stage OpenCollection: catalogue entry 2, as a new card;
//   - at a level L (already advanced by the win) that is a multiple of 3 with L <= 3N - 9 for a
//     catalogue of N monsters: catalogue entry Settings.MaxLevelRewardedCard, as a new card;
//   - otherwise: an upgrade of a random owned card (FindCardAndUpgrade), written back into the
//     collection and the deck and saved.
// A new card is handed on as a NewMonster event (GetNewMonster adds it to the collection). It is
// always a monster the player does not own yet: when the designated entry is owned, the nearest
// unowned entry below it is given (then above it); when every monster is owned, the win gives an
// upgrade instead.
#include <vector>

#include "ecs/ecs.hpp"
#include "game/combat/components.h"
#include "game/core/interface_component.h"
#include "game/hub/components.h"

namespace game {

class GameState;
struct UnitData;
class CardInfo;
class MonsterStorage;

class RewardSystem : public ecs::System {
public:
    ecs::SharedRef<GameState> state{this};
    ecs::WorldRef world{this};
    ecs::FilterRef<ecs::Inc<RewardComponentEvent>> rewards{this};
    ecs::PoolRef<RewardComponentEvent> rewardPool{this};
    ecs::PoolRef<InterfaceComponent> interfacePool{this};
    ecs::PoolRef<NewMonster> newMonsterPool{this};

    void Run() override;

    // Upgrades one of `candidates` (entries of the collection and the deck themselves), picked
    // with the engine's seeded random source: LevelCard + 1, then +1 health when the new level
    // leaves 1 after division by 3, +1 damage when it leaves 2. A card reaching a multiple of 3
    // gains nothing: its level is saved, it is taken off the list and another is picked. Returns
    // the upgraded card, or null when the list is (or runs) empty.
    UnitData* FindCardAndUpgrade(std::vector<UnitData*> candidates);

private:
    // The catalogue entry `index`, or null after logging an error naming `what`.
    const MonsterStorage* Template(int index, const char* what);
    void GiveNewCard(CardInfo& rewardCard, const MonsterStorage& monster);
    // `preferred` when the player owns no card of it, else another catalogue entry the player
    // lacks, or null when every monster is owned. `preferred` is an entry of the catalogue.
    const MonsterStorage* NotYetOwned(const MonsterStorage& preferred);
};

}  // namespace game
