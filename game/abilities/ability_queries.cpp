/*
 * Turns a sphere around a monster into unit entities and plays the abilities' effect templates,
 * logging a bad setup rather than throwing it at the caller. A system looks up the layer index or
 * mask, passes its own list to OverlapSphere on each pulse and hands the colliders to
 * EntityBehind, which answers ecs::kNone for those to skip. A spawn goes through Find and then
 * Clone around the scene's instantiate. The flags reported_ and failed_ persist between calls, so
 * a missing or broken template is logged once instead of on each spawn.
 */
#include "game/abilities/ability_queries.h"

#include <fmt/core.h>

#include <cmath>
#include <exception>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/combat/ecs_info_mb.h"
#include "game/core/game_state.h"

namespace game {

int AliveUnitLayer(engine::Engine& engine, const char* reader) {
    const int layer = engine.project().layer("AliveUnit");
    if (layer < 0)
        engine.log().error(fmt::format(
            "{}: the project has no layer \"AliveUnit\", so the ability finds no unit; add it to "
            "the layer table of project.json",
            reader));
    return layer;
}

unsigned AliveUnitMask(engine::Engine& engine, const char* reader) {
    const int layer = AliveUnitLayer(engine, reader);
    // The sign test has to come first, since shifting by -1 is undefined. Layer 3 gives 1u << 3 =
    // 8; a missing layer gives 0, which OverlapSphere answers with an empty list.
    return layer < 0 ? 0u : 1u << layer;
}

const std::vector<engine::Collider*>& OverlapSphere(engine::Engine& engine,
                                                    const engine::Vec3& centre, float radius,
                                                    unsigned layerMask, const char* reader,
                                                    std::vector<engine::Collider*>& found) {
    // Cleared ahead of the early returns, so a failed query can't hand back the previous one's
    // hits. The result is this same list: don't query into it again while looping over it.
    found.clear();
    auto* physics = engine.service<engine::Physics>();
    if (!physics) {
        engine.log().error(fmt::format(
            "{}: the engine has no physics service, so the ability finds no unit; install it "
            "with engine::InstallPhysics before the scene loads",
            reader));
        return found;
    }
    // Quiet, because AliveUnitLayer has already logged the missing layer that leads to a zero
    // mask.
    if (layerMask == 0) return found;
    physics->overlapSphere(centre, radius, found, layerMask);
    return found;
}

int EntityBehind(const engine::Collider& collider, const char* reader) {
    const int e = EcsInfoMB::EntityBehind(collider, reader);
    if (e == ecs::kNone) return ecs::kNone;
    // Used without a null test: an entity other than kNone came from the EcsInfoMB on this same
    // object, so the check above must stay ahead of this line.
    const EcsInfoMB* info = EcsInfoMB::Of(collider.object());
    if (!info->GetWorld()->IsAlive(e)) {
        collider.engine().log().error(fmt::format(
            "{}: the EcsInfoMB of '{}' names entity {}, which the world no longer has; the "
            "collider is skipped",
            reader, collider.object().name(), e));
        return ecs::kNone;
    }
    return e;
}

float RoundHalfToEven(float value) {
    // nearbyint follows the current rounding mode, which nothing in the game changes from
    // round-to-nearest-even; remainder-free halves therefore go to the even neighbour.
    return std::nearbyint(value);
}

engine::Template* AbilityEffect::Lookup(const GameState& state) const {
    // The slot is a pointer to member, so one class serves every effect: built with
    // &MonstersEffects::SlevDebuff, it reads that field of the record.
    return state.EffectsPool ? state.EffectsPool->MonstersEffects.*slot_ : nullptr;
}

engine::Template* AbilityEffect::Find(GameState& state) {
    engine::Template* t = Lookup(state);
    // A template found after an earlier miss is still returned; only the error is limited to once.
    if (t || reported_) return t;
    reported_ = true;
    if (state.EffectsPool)
        state.engine().log().error(fmt::format(
            "The effect template MonstersEffects.{} is not set in the EffectsPool record, so the "
            "ability plays unseen; set it in the record the scene's EcsStartup names",
            field_));
    else
        state.engine().log().error(fmt::format(
            "The scene's EcsStartup names no EffectsPool, so MonstersEffects.{} plays unseen; set "
            "its _effectsPool",
            field_));
    return nullptr;
}

template <class Make>
engine::SceneObject* AbilityEffect::Clone(GameState& state, Make&& make) {
    // Only a failed spawn blocks further tries. After kAhead the build is attempted again, so that
    // its error reaches the log.
    if (failed_ == Failed::kSpawn) return nullptr;
    try {
        return &make();
    } catch (const std::exception& e) {
        reportBroken(state, e);
        return nullptr;
    }
}

void AbilityEffect::reportBroken(GameState& state, const std::exception& e) {
    // A template that cannot be built would otherwise stop the whole fight group here.
    failed_ = Failed::kSpawn;
    state.engine().log().error(fmt::format(
        "The effect template MonstersEffects.{} cannot be built ({}), so the ability plays "
        "unseen for the rest of the scene; fix the template",
        field_, e.what()));
}

engine::SceneObject* AbilityEffect::SpawnAt(GameState& state, const engine::Vec3& at) {
    engine::Template* t = Find(state);
    if (!t) return nullptr;
    return Clone(state, [&]() -> engine::SceneObject& {
        return state.engine().scene()->instantiate(*t, at, engine::Quat(1, 0, 0, 0));
    });
}

engine::SceneObject* AbilityEffect::SpawnOn(GameState& state, engine::Transform& parent) {
    engine::Template* t = Find(state);
    if (!t) return nullptr;
    return Clone(state, [&]() -> engine::SceneObject& {
        return state.engine().scene()->instantiate(*t, &parent);
    });
}

void AbilityEffect::BuildAhead(GameState& state, size_t count) {
    engine::Template* t = Lookup(state);
    engine::Scene* scene = state.engine().scene();
    // Uses Lookup rather than Find, so a missing template doesn't use up the single report that a
    // later spawn should make.
    if (!t || !scene || failed_ != Failed::kNo || count == 0) return;
    try {
        // The second argument is a total, not an increment: with 3 parked and a count of 2, it
        // asks for 5.
        scene->prepare(*t, scene->parkedCount(*t) + count);
    } catch (const std::exception&) {
        failed_ = Failed::kAhead;  // the spawn that needs it reports it
    }
}

}  // namespace game
