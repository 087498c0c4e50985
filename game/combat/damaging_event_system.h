#pragma once
// Every loss of health or shield in a battle: consumes each DamagingEvent of the frame.
//
// A hit on a unit is scaled by the level difference and the pair of elements and rounded to the
// nearest whole number (halves to even); a Bable shield that is up takes it instead of health
// (as Water, and the excess is lost). Hits by a Sparky or a Tinki set off their ability, shield
// or not. A hit on a base costs it 2^(attacker level - 1) whatever the attacker's damage, refreshes
// the progress bar, plays the base's "isDamaged", and the attacker dies without gold. Whatever
// empties a health value raises a DieEvent (without gold for a Sparky killed by its own blast).
//
// A hit never raises a value: an attacker five or more levels below its victim makes the level
// multiplier negative, and such a hit deals 0. Events naming no entity, or a dead victim, are
// dropped; a victim that is neither unit nor base is an error line. Every event is deleted.
#include "ecs/ecs.hpp"
#include "game/combat/components.h"
#include "game/core/components.h"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"

namespace game {

class DamagingEventSystem : public ecs::System {
public:
    static constexpr float LEVELING_STANDART_VALUE = 1.0f;
    static constexpr float LEVELING_INCREASER = 0.5f;   // per level the attacker is above
    static constexpr float LEVELING_DECREASER = 0.25f;  // per level the attacker is below

    ecs::WorldRef world{this};
    ecs::SharedRef<GameState> state{this};
    ecs::FilterRef<ecs::Inc<DamagingEvent>> damagingEvents{this};
    ecs::PoolRef<DamagingEvent> events{this};
    ecs::PoolRef<DieEvent> dieEvents{this};
    ecs::PoolRef<CreateSparkyExplosionEvent> sparkyEvents{this};
    ecs::PoolRef<CreateTinkiThunderboltEvent> tinkiEvents{this};
    ecs::PoolRef<HealthComponent> healths{this};
    ecs::PoolRef<BableProtectionComponent> shields{this};
    ecs::PoolRef<LevelComponent> levels{this};
    ecs::PoolRef<ElementalComponent> elements{this};
    ecs::PoolRef<BaseTag> bases{this};
    ecs::PoolRef<UnitTag> units{this};
    ecs::PoolRef<Animable> animables{this};
    ecs::PoolRef<InterfaceComponent> interfaces{this};
    ecs::PoolRef<DeadTag> dead{this};
    ecs::PoolRef<SparkyComponent> sparkies{this};
    ecs::PoolRef<ExplosionComponent> explosions{this};
    ecs::PoolRef<TinkiComponent> tinkis{this};
    ecs::PoolRef<ViewComponent> views{this};

    ElementalType _bableProtectionElement = ElementalType::Water;  // shields defend as Water
    // The event being handled; -1, -1, 0 between events.
    int _undergoEntity = ecs::kNone;
    int _damagingEntity = ecs::kNone;
    float _damageValue = 0;

    void Run() override;

    void UnitDamage();
    void BaseDamage(int baseEntity, int unitEntity);
    // Scales _damageValue for the current pair and takes it from `value` (health or shield),
    // never below 0 and never upwards.
    void DealDamage(float& value, float elementalDivider);
    void UpdateHealthbar(float health);
    void UpdateShield(float amount);
    bool damagingEntityIsSparky();
    void InvokeSparkyExplosion();
    bool damagingEntityIsTinki();
    void InvokeTinkiThunderbolt();
    bool BableProtectionIsZero();
    // step * (attacker - victim) + 1, step 0.5 above and 0.25 below.
    static float CalculateLevelingMultiply(int undergoUnitLevel, int whoDoDamageLevel);
    static float MatchDamageComparedHealth(float damage, float health);
    // 2^(level - 1).
    static float CalculateDamageToBase(int unitLevel);
    void InvokeDieEnent();
    void RefreshProgressBar();
    void DeleteEvent(int damagingEventEntity);

    // Nearest whole number, exact halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
    static float RoundHalfToEven(float value);

private:
    int LevelOf(int entity, const char* role);
    ElementalType ElementOf(int entity);
};

}  // namespace game
