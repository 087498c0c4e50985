#pragma once
// The link from a unit's or base's main scene object back to its entity. Whoever creates the
// entity calls Init right after the entity exists (the battle set-up, the monster spawner); from
// then on physics reports, zone scripts, ability queries and the board pick-up turn a collider
// or an object into an entity through this script.
//
// Lookup rule: the entity behind a collider is the one of the EcsInfoMB on the collider's own
// object, never one found in its parents (Of / EntityBehind below). The board pick-up and the
// detection zone do their own wider searches with getComponentInChildren / getComponentInParent.
#include <string>

#include "ecs/ecs.hpp"
#include "engine/animation/animator.h"
#include "engine/content/fields.h"
#include "engine/scene/script.h"

namespace engine {
class Collider;
class SceneObject;
}  // namespace engine

namespace game {

struct DamageComponent;
struct DamagingEvent;
struct Targetable;

class EcsInfoMB : public engine::Script, public engine::AnimationEventReceiver {
public:
    int Entity = ecs::kNone;  // read by the board pick-up
    // Compared between two units to decide whether a drop is a merge; set in the template,
    // never by code.
    int unitID = 0;

    // Stores the world and the entity and fetches the pools the attack operations use.
    void Init(ecs::World* world, int objectEntity);
    // Null until Init has run.
    ecs::World* GetWorld() const { return _world; }
    int GetEntity() const { return _objectEntity; }
    bool initialised() const { return _world != nullptr; }

    // The script on this very object (not its parents), or null.
    static EcsInfoMB* Of(const engine::SceneObject& object);
    // The entity behind a collider by the lookup rule. A collider whose object has no EcsInfoMB,
    // or one whose Init has not run, is an error in the log naming `reader` and the object, and
    // gives ecs::kNone.
    static int EntityBehind(const engine::Collider& collider, const char* reader);

    // The attack operations, called by the clip events of the same names at the moment of the
    // hit. A melee swing hits every entry of the melee list (repeats included); a hit-scan shot
    // hits the current target at once (the shot seen flying is only its picture). Each hit is a
    // DamagingEvent with this unit's damage. Before Init they are an error naming the object.
    void DealMeleeDamage();
    void DealHitscanDamage();
    void OnAnimationEvent(const std::string& function) override;

    static void Fields(engine::FieldList<EcsInfoMB>& f) {
        f("Entity", &EcsInfoMB::Entity)("unitID", &EcsInfoMB::unitID);
    }

private:
    // The attacker's Targetable and damage, or false after an error naming the object.
    bool AttackReady(const char* operation);

    ecs::World* _world = nullptr;
    ecs::Pool<Targetable>* _targetablePool = nullptr;
    ecs::Pool<DamagingEvent>* _damagingEventPool = nullptr;
    ecs::Pool<DamageComponent>* _damageComponentPool = nullptr;
    int _objectEntity = ecs::kNone;  // the field every zone script and ability query reads
};

}  // namespace game
