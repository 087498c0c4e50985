#include "game/hub/get_new_monster.h"

#include "engine/content/assets.h"
#include "engine/runtime/engine.h"
#include "game/core/game_state.h"
#include "game/core/scripts.h"

namespace game {

void GetNewMonster::Run() {
    for (ecs::Entity e : newMonsters) {
        const CardInfo* card = newMonsterPool->Get(e).cardInfo;
        newMonsterPool->Del(e);
        if (!card) {
            state->engine().log().error(
                "GetNewMonster: a NewMonster event without a card (cardInfo is null), so nothing "
                "is added to the collection; the reward system sets it to the reward card");
            continue;
        }
        UnitData won;  // LevelCard and UniqueID 0
        engine::CopyFields(*card, won, {"LevelCard", "UniqueID"});
        state->Collection.CollectionUnits.push_back(won);
        state->SaveCollection();
    }
}

}  // namespace game
