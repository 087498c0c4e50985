#pragma once
// The damaging volume of a base: every accepted entering body of the other side raises a
// DamagingEvent (the base takes the hit, the unit deals it, no amount); the damage system makes
// the base lose 2^(level-1) health and the unit die without gold. Leaving reports are ignored.
#include "game/combat/zone_mb.h"

namespace game {

struct DamagingEvent;

class BaseDamagingZoneMB : public ZoneMB {
public:
    int _objectEntity = ecs::kNone;  // the base's entity, from SetHash
    ecs::Pool<DamagingEvent>* _damagingEventPool = nullptr;
    bool _isHashed = false;

    static void Fields(engine::FieldList<BaseDamagingZoneMB>& f) { ZoneFields(f); }

    // Caches world, base entity and the DamagingEvent pool; false (after an error naming the
    // zone) when the base has no world yet.
    bool SetHash();

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
