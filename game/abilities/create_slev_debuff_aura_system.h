#pragma once
// A Slev weakens the other side. Once a second (one countdown for the whole system, so every
// Slev pulses on the same frames) each Slev on the field reaches every living enemy unit whose
// collider on the "AliveUnit" layer overlaps a sphere of radius 7 around it. A unit reached gets
// a SlevAuraDebuff if it has none, with the SlevDebuff effect on it when the debuff is new, and
// its timer is refilled to 5 seconds. WorkingSlevDebuffAuraSystem, right after, applies the cut
// and ends the debuff. Two Slevs reaching one unit only refill the same timer.
//
// Every pulse of every Slev writes "Всего найдено: N" (colliders found), "Заход" for each
// collider looked at, and "Найдено коллайдеров: N. Найдено врагов: M" to the log.
#include "ecs/ecs.hpp"
#include "game/abilities/ability_queries.h"
#include "game/abilities/components.h"
#include "game/core/components.h"
#include "game/core/game_state.h"

namespace game {

class CreateSlevDebuffAuraSystem : public ecs::System {
public:
    ecs::SharedRef<GameState> state{this};
    ecs::FilterRef<ecs::Inc<SlevComponent, ViewComponent>, ecs::Exc<DeadTag, OnBoardUnitTag>> slevs{
        this};
    ecs::PoolRef<FractionComponent> fractions{this};
    ecs::PoolRef<UnitTag> unitTags{this};
    ecs::PoolRef<OnBoardUnitTag> onBoard{this};
    ecs::PoolRef<DeadTag> dead{this};
    ecs::PoolRef<SlevAuraDebuff> debuffs{this};
    ecs::PoolRef<ViewComponent> views{this};

    float _timeToCreateAuraMaxValue = 1.0f;      // pulse period, seconds
    float _timeToCreateAuraCurrentValue = 1.0f;  // seconds to the next pulse
    float _auraEffectRadius = 7.0f;              // world units
    float _auraEffectMaxDuration = 5.0f;         // seconds a debuff lasts after the last pulse
    unsigned _aliveUnitLayer = 0;                // mask of the "AliveUnit" layer alone, from Init

    void Init() override;
    void Run() override;
    // Every Slev of the filter reaches out once.
    void Pulse();

private:
    std::vector<engine::Collider*> found_;  // the sphere query's list, kept for its memory
    void Debuff(int unit);
    AbilityEffect effect_{&MonstersEffects::SlevDebuff, "SlevDebuff"};
};

}  // namespace game
