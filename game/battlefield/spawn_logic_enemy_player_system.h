#pragma once
// The enemy's buying: once a second every living base with squads tries to buy the squad it is
// on, paying its price (the sum of its monsters' costs) from the one enemy purse. A base that
// can pay sends the whole squad, lined up across the lane, and moves on to its next squad,
// wrapping after the last; one that cannot keeps trying the same squad. Bases are served in
// filter order, so an earlier base may leave too little gold for a later one in the same tick.
//
// Squad monster k of n stands at x = (1 - n) + 2k (world units, centred on the lane at x = 0,
// 2 apart) with the height and depth of the base's SpawnPoint and its world rotation.
//
// Broken content loses no gold: a base without a SpawnPoint, and a squad with an empty monster
// entry or one that cannot be built at the squad's level, is an error in the log naming the base
// and the squad (once per squad); that squad is passed over unpaid.
#include <set>
#include <string>
#include <utility>

#include "ecs/ecs.hpp"
#include "game/battlefield/components.h"
#include "game/core/components.h"
#include "game/core/game_state.h"

namespace game {

struct MonstersSquad;

class SpawnLogicEnemyPlayerSystem : public ecs::System {
public:
    ecs::WorldRef world{this};
    ecs::SharedRef<GameState> state{this};
    ecs::FilterRef<ecs::Inc<MonsterSpawner>, ecs::Exc<DeadTag>> spawners{this};
    ecs::PoolRef<MonsterSpawner> spawnerPool{this};
    ecs::PoolRef<MonsterSpawnEvent> spawnEvents{this};

    float _timeToSpawnMaxValue = 1;          // tick length, seconds
    float _timeToSpawnCurrentValue = 1;      // seconds to the next tick
    int _monsterSpawnerEntity = ecs::kNone;  // the spawner being handled; none between ticks
    int _actualSquadToSpawn = 0;
    int _neededGoldForSpawn = 0;

    // The x of squad monster k of n.
    static float SpawnX(int k, int n) { return float(1 - n) + 2.0f * float(k); }
    // The squad's price: the sum of its monsters' costs (empty entries count 0).
    static int SquadPrice(const MonstersSquad& squad);

    void Run() override;

private:
    void TryToBuy(int spawner);
    // Empty when every monster of the squad can be built at its level.
    std::string Broken(const BaseTagMB& base, const MonstersSquad& squad) const;
    std::set<std::pair<int, int>> reported_;  // (spawner, squad) already named in the log
};

}  // namespace game
