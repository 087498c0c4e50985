#pragma once
// What the four monster abilities share: the sphere queries that find the units around a
// monster, the lookup from a found collider to its unit entity, the rounding of halved values,
// and the cloning of their effect templates.
#include <cstdint>
#include <exception>
#include <vector>

#include "engine/core/math.h"
#include "game/core/records.h"

namespace engine {
class Collider;
class Engine;
class Transform;
class SceneObject;
}  // namespace engine

namespace game {

class GameState;

// Index of the "AliveUnit" layer, or -1 after an error in the log naming `reader` when the
// project has no such layer (the abilities then find nobody).
int AliveUnitLayer(engine::Engine& engine, const char* reader);
// Bit mask of that layer alone (0 when it is missing).
unsigned AliveUnitMask(engine::Engine& engine, const char* reader);

// Colliders a system's sphere-query list holds from the scene's start (systems reserve it in
// Init): a crowded fight's auras find more, and the list grows then.
inline constexpr size_t kSphereQueryRoom = 256;

// Every collider overlapping the sphere whose object's layer is in `layerMask`, in creation
// order; an object with two such colliders is listed twice. Radius in world units. A scene
// without the physics service finds nothing, with an error in the log naming `reader`.
// The list is written into `found` (a system's own, kept from query to query so that its
// memory is reused) and returned.
const std::vector<engine::Collider*>& OverlapSphere(engine::Engine& engine,
                                                    const engine::Vec3& centre, float radius,
                                                    unsigned layerMask, const char* reader,
                                                    std::vector<engine::Collider*>& found);

// The entity behind a collider found by an ability query: the one of the EcsInfoMB on the
// collider's own object. A collider without a linked EcsInfoMB is skipped with an error in the
// log naming `reader` and the object (EcsInfoMB::EntityBehind); that gives ecs::kNone, and so
// does a link to an entity the world no longer has.
int EntityBehind(const engine::Collider& collider, const char* reader);

// To the nearest integer, exact halves to the even neighbour: 7.5 gives 8, 6.5 gives 6, 0.5
// gives 0, -2.5 gives -2.
float RoundHalfToEven(float value);

// One ability's effect template, read from the scene's EffectsPool (MonstersEffects.<field>)
// each time. Effects end themselves (their templates carry an AutoDestroy); the game never
// removes them.
class AbilityEffect {
public:
    using Slot = engine::Template* MonstersEffects::*;
    AbilityEffect(Slot slot, const char* field) : slot_(slot), field_(field) {}

    // At a world position, no rotation, no parent. Null when the scene has no EffectsPool, the
    // template is not set or it cannot be built: an error in the log, once per system; the
    // ability still works, unseen.
    engine::SceneObject* SpawnAt(GameState& state, const engine::Vec3& at);
    // As a child of `parent`, keeping the template's own local placement.
    engine::SceneObject* SpawnOn(GameState& state, engine::Transform& parent);
    // Builds `count` more instances of the template and parks them in the scene's pool, so
    // that that many more can play at once without building one mid-fight. Quiet: a template
    // missing or broken is reported by the spawn that needs it, as without this.
    void BuildAhead(GameState& state, size_t count);

private:
    // The template the effects record holds, or null; says nothing.
    engine::Template* Lookup(const GameState& state) const;
    // Lookup, with the missing template reported once.
    engine::Template* Find(GameState& state);
    // `make` builds the instance (a template function: no std::function to allocate per clone).
    template <class Make>
    engine::SceneObject* Clone(GameState& state, Make&& make);
    void reportBroken(GameState& state, const std::exception& e);
    Slot slot_;
    const char* field_;
    bool reported_ = false;  // the missing template has been reported
    // Where building the template failed. Ahead: it is not built ahead again, and the next
    // spawn tries it and reports what it finds. Spawn: reported, and not tried again.
    enum class Failed : std::uint8_t { kNo, kAhead, kSpawn };
    Failed failed_ = Failed::kNo;
};

}  // namespace game
