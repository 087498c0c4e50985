#pragma once
// Builds every monster that enters a battle, bought by the player or sent by an enemy base, from
// its MonsterSpawnEvent: clones the catalogue's main monster template at the spawn point, puts
// the level's model into it, creates the unit entity with everything the combat systems rely on,
// scales health, damage and bounty with the level (factor 2^(Level-1)), adds the kind
// components, and deletes the event. A friendly monster is parked inert on its board slot
// (OnBoardUnitTag, tag "Friendly", layer "OnBoardUnit", agent off); an enemy is alive at once.
//
// Bad data never half-builds a monster: an event whose level has no VisualAndAnimations entry
// (or no model there), a catalogue without a main template, a friendly event without a slot, or
// a template missing a part the monster needs (Rigidbody, Animator, NavMeshAgent, UnitTagMB, a
// HealthbarMB) is an error in the log naming the monster, the level and what is missing; the
// event is deleted and neither an entity nor a scene object is left.
#include <string>
#include <vector>

#include "ecs/ecs.hpp"
#include "game/battlefield/components.h"
#include "game/combat/components.h"
#include "game/core/components.h"
#include "game/core/game_state.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace game {

class HealthbarMB;

class MonsterSpawnEventSystem : public ecs::System {
public:
    ecs::WorldRef world{this};
    ecs::SharedRef<GameState> state{this};
    ecs::FilterRef<ecs::Inc<MonsterSpawnEvent>> spawnEvents{this};
    ecs::PoolRef<MonsterSpawnEvent> events{this};
    ecs::PoolRef<ViewComponent> views{this};
    ecs::PoolRef<LevelComponent> levels{this};
    ecs::PoolRef<FractionComponent> fractions{this};
    ecs::PoolRef<PhysicsComponent> physics{this};
    ecs::PoolRef<Animable> animables{this};
    ecs::PoolRef<UnitTag> unitTags{this};
    ecs::PoolRef<Movable> movables{this};
    ecs::PoolRef<Targetable> targetables{this};
    ecs::PoolRef<HealthComponent> healths{this};
    ecs::PoolRef<ElementalComponent> elements{this};
    ecs::PoolRef<DamageComponent> damages{this};
    ecs::PoolRef<DroppingGoldComponent> droppingGold{this};
    ecs::PoolRef<OnBoardUnitTag> onBoard{this};
    ecs::PoolRef<VuvovComponent> vuvovs{this};
    ecs::PoolRef<TinkiComponent> tinkis{this};
    ecs::PoolRef<SparkyComponent> sparkies{this};
    ecs::PoolRef<BableComponent> bables{this};
    ecs::PoolRef<SlevComponent> slevs{this};
    ecs::PoolRef<RangeUnitComponent> ranged{this};

    // 2^(level-1): 1, 2, 4, 8 for levels 1 to 4.
    static float LevelFactor(int level);
    // The factor rounded to the nearest integer, halves to even (the bounty's multiplier).
    static int RoundedLevelFactor(int level);

    // What keeps an event with these values from making a monster, checked before anything is
    // cloned (and by producers before they take gold): empty when it can be built, otherwise
    // the reason, ready to follow "cannot spawn ...: ". The template's own parts are checked on
    // the clone.
    static std::string CannotSpawn(const GameState& state, bool friendly, int level,
                                   const std::vector<MonsterVisualAndAnimations>& visuals,
                                   const engine::Transform* holder);

    void Run() override;

    // The steps after the entity is built, in call order.
    void AddMonstersSpecificity();
    void DisableAttackZonesIfNeed();
    void DeleteEvent();

    // Kind components, by MonsterID.
    void StoonsComponents();  // Vuvov
    void TinkisComponents();
    void SparkysComponents();
    void BablesComponents();
    void SlevsComponents();

    // Between events both are -1.
    int _monsterSpawnEventEntity = ecs::kNone;
    int _monsterEntity = ecs::kNone;

private:
    // Clones and checks the template; null (after logging, with the clone gone) when the event
    // cannot make a monster.
    engine::SceneObject* CloneChecked(const MonsterSpawnEvent& e);
    void Build(const MonsterSpawnEvent& e, engine::SceneObject& root);
};

}  // namespace game
