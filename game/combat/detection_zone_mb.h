#pragma once
// The widest of a unit's three volumes: it decides when the unit is in a fight and whom it
// targets. Every accepted entering body is appended to the owner's
// Targetable.EntitysInDetectionZone (a dead body is not), every accepted leaving body removes
// its first entry there. Entries are not de-duplicated: a body reported twice is listed twice.
#include "game/combat/zone_mb.h"

namespace game {

class DetectionZoneMB : public ZoneMB {
public:
    static void Fields(engine::FieldList<DetectionZoneMB>& f) { ZoneFields(f); }

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    // The first EcsInfoMB on this object or its ancestors, nearest first.
    EcsInfoMB* FindOwnerInfo() override;
};

}  // namespace game
