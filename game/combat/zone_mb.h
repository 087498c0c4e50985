#pragma once
// What the four zone scripts share: the trigger volumes by which units and bases notice the
// other side's bodies. A zone sits on a trigger volume that is a child of its owner's main
// object (or names the owner in `_mainGameObject`); the owner carries the EcsInfoMB that links
// it to its entity.
//
// The owner and the tag the zone reacts to are resolved once, on the zone's first frame or at
// its first trigger report if that comes earlier (a unit spawned this frame can be reported by
// the physics step before its scripts' first frame). An "Enemy" owner reacts to "Friendly"
// bodies; any other owner ("Friendly" or untagged) to "Enemy" bodies.
//
// Acceptance of a report about collider C: C is not a trigger (zones never see zones), C's own
// object carries the target tag, and that object's EcsInfoMB gives the other entity. A tagged
// body without a linked EcsInfoMB, or an owner whose EcsInfoMB has no world yet, is an error in
// the log naming the zone and the object; nothing changes.
#include <string>

#include "ecs/ecs.hpp"
#include "engine/content/fields.h"
#include "engine/scene/script.h"

namespace engine {
class Collider;
class SceneObject;
}  // namespace engine

namespace game {

class EcsInfoMB;
struct Targetable;

class ZoneMB : public engine::Script {
public:
    engine::SceneObject* _mainGameObject = nullptr;  // editor, or the zone's parent
    EcsInfoMB* _ecsInfoMB = nullptr;                 // editor, or found on the first frame
    ecs::World* _world = nullptr;                    // copied from _ecsInfoMB
    std::string _enemyTag = "Enemy";
    std::string _friendlyTag = "Friendly";
    std::string _targetTag;  // chosen once

    // The first-frame step: owner, EcsInfoMB and target tag. Later calls do nothing.
    void Resolve();
    bool resolved() const { return resolved_; }

    template <class T>
    static void ZoneFields(engine::FieldList<T>& f) {
        f("_mainGameObject", static_cast<engine::SceneObject * T::*>(&T::_mainGameObject))(
            "_ecsInfoMB", static_cast<EcsInfoMB * T::*>(&T::_ecsInfoMB));
    }

protected:
    void Start() override { Resolve(); }
    // The detection zone looks for its owner's EcsInfoMB on itself and its ancestors; the others
    // take the one on the main object.
    virtual EcsInfoMB* FindOwnerInfo();
    // The acceptance test; the other entity, or ecs::kNone when the report is ignored or fails.
    int Accept(engine::Collider& other);
    // The owner's world, or null after an error naming this zone (no EcsInfoMB, or no Init yet).
    ecs::World* OwnerWorld();
    // The Targetable of `owner` in `pool`, or null after an error naming this zone (bases carry
    // none; unit volumes belong on units).
    Targetable* OwnerTargetable(ecs::Pool<Targetable>& pool, int owner);
    const char* zoneName() const { return typeName().c_str(); }

private:
    bool resolved_ = false;
};

}  // namespace game
