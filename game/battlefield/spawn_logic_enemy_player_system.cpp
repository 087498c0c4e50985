/*
 * Counts down to a tick, then walks the spawners in the filter and lets each try to buy its
 * current squad. TryToBuy runs Broken before it touches the purse, so gold is taken only for a
 * squad that passes, and then raises one MonsterSpawnEvent per monster. The place in the squad
 * list is kept between ticks in the spawner's own ActualSquad, while _actualSquadToSpawn and
 * _neededGoldForSpawn are rewritten for each spawner that gets that far.
 */
#include "game/battlefield/spawn_logic_enemy_player_system.h"

#include <fmt/core.h>

#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "game/battlefield/monster_spawn_event_system.h"
#include "game/core/scripts.h"

namespace game {

int SpawnLogicEnemyPlayerSystem::SquadPrice(const MonstersSquad& squad) {
    int price = 0;
    for (const MonsterStorage* m : squad.Monsters)
        if (m) price += m->Cost;
    return price;
}

void SpawnLogicEnemyPlayerSystem::Run() {
    if (_timeToSpawnCurrentValue > 0) {
        _timeToSpawnCurrentValue -= state->engine().time().deltaTime;
        return;
    }
    // The tick frame's own time is not counted: ticks are a second plus a frame apart.
    _timeToSpawnCurrentValue = _timeToSpawnMaxValue;
    for (ecs::Entity spawner : spawners) {
        _monsterSpawnerEntity = spawner;
        TryToBuy(spawner);
    }
    _monsterSpawnerEntity = ecs::kNone;
}

std::string SpawnLogicEnemyPlayerSystem::Broken(const BaseTagMB& base,
                                                const MonstersSquad& squad) const {
    if (!base.SpawnPoint) return "its base has no SpawnPoint";
    // Stops at the first entry that fails, so the text names one monster even if several are bad.
    // The null test has to come before m is read.
    for (size_t k = 0; k < squad.Monsters.size(); ++k) {
        const MonsterStorage* m = squad.Monsters[k];
        if (!m) return fmt::format("monster {} of the squad is empty", k);
        std::string why = MonsterSpawnEventSystem::CannotSpawn(*state, false, squad.MonstersLevel,
                                                               m->VisualAndAnimations, nullptr);
        if (!why.empty()) return fmt::format("monster {} ({}): {}", k, m->id(), why);
    }
    return {};
}

void SpawnLogicEnemyPlayerSystem::TryToBuy(int spawner) {
    MonsterSpawner& s = spawnerPool->Get(spawner);
    const BaseTagMB* base = s.MonsterSpawnerInfo;
    // Leaving on an empty list also protects the modulo in next, which would otherwise divide by
    // zero.
    if (!base || base->MonstersSquads.empty()) return;
    // Squads edited away under a running base: start the list again.
    if (s.ActualSquad < 0 || s.ActualSquad >= int(base->MonstersSquads.size())) s.ActualSquad = 0;
    _actualSquadToSpawn = s.ActualSquad;
    const MonstersSquad& squad = base->MonstersSquads[size_t(_actualSquadToSpawn)];
    // Called when a squad is passed over or sent, but not when gold is short. With 3 squads the
    // index runs 0, 1, 2 and back to 0.
    auto next = [&] { s.ActualSquad = (s.ActualSquad + 1) % int(base->MonstersSquads.size()); };

    if (std::string why = Broken(*base, squad); !why.empty()) {
        if (reported_.insert({spawner, _actualSquadToSpawn}).second)
            state->engine().log().error(fmt::format(
                "SpawnLogicEnemyPlayerSystem: base '{}' cannot send squad {} ('{}'): {}; the "
                "squad is passed over and no gold is taken (fix the base's MonstersSquads)",
                base->object().name(), _actualSquadToSpawn, squad.Name, why));
        next();
        return;
    }

    _neededGoldForSpawn = SquadPrice(squad);
    if (state->GetEnemyGold() < _neededGoldForSpawn) return;  // the same squad next tick
    // A free squad passes; the purse refuses the payment of 0 with its own error line.
    state->RevomeEnemyGold(_neededGoldForSpawn);

    const engine::Vec3 at = base->SpawnPoint->position();
    const engine::Quat direction = base->SpawnPoint->rotation();
    const int n = static_cast<int>(squad.Monsters.size());
    for (int k = 0; k < n; ++k) {
        // Broken has already refused squads with a null entry, so this dereference needs no test
        // of its own.
        const MonsterStorage& m = *squad.Monsters[size_t(k)];
        // Each monster's event gets an entity of its own. For n = 3 the x values are -2, 0 and 2;
        // for n = 2 they are -1 and 1.
        spawnEvents->Add(world->NewEntity())
            .Invoke({SpawnX(k, n), at.y, at.z}, direction, false, m.Cost, squad.MonstersLevel,
                    m.Damage, m.Health, m.MoveSpeed, m.Elemental, m.MonsterID,
                    m.VisualAndAnimations, nullptr);
    }
    next();
}

}  // namespace game
