#pragma once
// A Bable shields its own side. Once a second (one countdown for the whole system, so every
// Bable pulses on the same frames) each Bable on the field reaches every living unit of its side
// whose collider on the "AliveUnit" layer overlaps a sphere of radius 10 around it, itself
// included. A unit reached gets a BableProtectionComponent if it has none and keeps it 5 more
// seconds; the first pulse of a component's life grants the shield, worth the granting Bable's
// maximum health, shows it on the unit's health bar and puts the BableProtectionBuff effect on
// the unit. Later pulses, from any Bable, only refill the timer: shields never stack and a used
// shield is not refilled until the component has expired (CheckAndDeleteBableProtectSystem).
#include "ecs/ecs.hpp"
#include "game/abilities/ability_queries.h"
#include "game/combat/components.h"
#include "game/core/components.h"
#include "game/core/game_state.h"

namespace game {

class CreateBableProtectionAuraSystem : public ecs::System {
public:
    ecs::SharedRef<GameState> state{this};
    ecs::FilterRef<ecs::Inc<BableComponent, ViewComponent>, ecs::Exc<DeadTag, OnBoardUnitTag>>
        bables{this};
    ecs::PoolRef<FractionComponent> fractions{this};
    ecs::PoolRef<UnitTag> unitTags{this};
    ecs::PoolRef<OnBoardUnitTag> onBoard{this};
    ecs::PoolRef<DeadTag> dead{this};
    ecs::PoolRef<HealthComponent> healths{this};
    ecs::PoolRef<BableProtectionComponent> protections{this};
    ecs::PoolRef<ViewComponent> views{this};

    float _timeToCreateAuraMaxValue = 1.0f;      // pulse period, seconds
    float _timeToCreateAuraCurrentValue = 1.0f;  // seconds to the next pulse
    float _protectEffectMaxDuration = 5.0f;      // seconds a unit keeps its component
    float _auraRadius = 10.0f;                   // world units
    int _aliveUnitLayer = -1;                    // index of "AliveUnit", looked up at Init

    void Init() override;
    void Run() override;
    // Every Bable of the filter reaches out once.
    void Pulse();

private:
    std::vector<engine::Collider*> found_;  // the sphere query's list, kept for its memory
    void Protect(int unit, float shield);
    AbilityEffect effect_{&MonstersEffects::BableProtectionBuff, "BableProtectionBuff"};
};

}  // namespace game
