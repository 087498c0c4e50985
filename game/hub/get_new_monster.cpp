/*
 * Drains the NewMonster events, turning each usable reward card into a plain UnitData record in
 * the collection. The collection and the deck are both searched for the monster before it is
 * added.
 */
#include "game/hub/get_new_monster.h"

#include <fmt/core.h>

#include "engine/content/assets.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "game/core/game_state.h"
#include "game/core/scripts.h"

namespace game {

void GetNewMonster::Run() {
    for (ecs::Entity e : newMonsters) {
        const CardInfo* card = newMonsterPool->Get(e).cardInfo;
        // The card pointer is read before the event is deleted. Deleting up front means that a
        // refused card is not looked at again on the next run.
        newMonsterPool->Del(e);
        if (!card) {
            state->engine().log().error(
                "GetNewMonster: a NewMonster event without a card (cardInfo is null), so nothing "
                "is added to the collection; the reward system sets it to the reward card");
            continue;
        }
        UnitData won;  // LevelCard and UniqueID 0
        engine::CopyFields(*card, won, {"LevelCard", "UniqueID"});
        // Deck editing finds a card by its monster alone: a second card of one monster would
        // make drags move or clear the wrong one.
        bool owned = false;
        for (const UnitData& u : state->Collection.CollectionUnits)
            owned |= u.MonsterID == won.MonsterID;
        for (const UnitData& u : state->Deck.DeckPlayer) owned |= u.MonsterID == won.MonsterID;
        // A record without a monster may also match an empty deck slot and set owned; the message
        // tests empty() first, so it still says "no monster".
        if (won.empty() || owned) {
            state->engine().log().warning(fmt::format(
                "GetNewMonster: the new card '{}' (monster {}) is {}, so it is not added to the "
                "collection",
                card->object().name(), static_cast<int>(won.MonsterID),
                won.empty() ? "no monster" : "owned already"));
            continue;
        }
        // Added before the next event is read, so two events for one monster in the same run add
        // one card: the second finds the first here.
        state->Collection.CollectionUnits.push_back(won);
        state->SaveCollection();
    }
}

}  // namespace game
