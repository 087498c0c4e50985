#pragma once
// The reach of a unit's attack: the melee volume and the range volume (spawning keeps only one
// of the two active). Every accepted entering body is appended to the owner's
// EntitysInMeleeZone or EntitysInRangeZone, dead or not; every accepted leaving body removes its
// first entry there. The world, the owner's entity and the pool are cached on the first accepted
// entering report (SetHash).
#include <vector>

#include "game/combat/zone_mb.h"

namespace game {

class AttackZoneMB : public ZoneMB {
public:
    int _objectEntity = ecs::kNone;  // the owner's entity, from SetHash
    ecs::Pool<Targetable>* _targetablePool = nullptr;
    bool _isHashed = false;

    // Caches world, owner entity and the Targetable pool; false (after an error naming the
    // zone) when the owner has no world yet, and the cache stays empty.
    bool SetHash();

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    virtual std::vector<int>& List(Targetable& t) = 0;
};

class MeleeZoneMB : public AttackZoneMB {
public:
    static void Fields(engine::FieldList<MeleeZoneMB>& f) { ZoneFields(f); }

protected:
    std::vector<int>& List(Targetable& t) override;
};

class RangeZoneMB : public AttackZoneMB {
public:
    static void Fields(engine::FieldList<RangeZoneMB>& f) { ZoneFields(f); }

protected:
    std::vector<int>& List(Targetable& t) override;
};

}  // namespace game
