/*
 * Builds the cosmetic pieces of a fight as new objects in the active scene. Sparks and shots look
 * their template up by id through EffectTemplate, while a fall copies the model from the unit's
 * own visuals for its level. Each function returns without showing anything when something it
 * needs is absent. Moving pieces are handed to the tweens service, so callers have nothing to
 * update afterwards.
 */
#include "game/combat/combat_effects.h"

#include <string>

#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/tween/tweens.h"
#include "game/core/components.h"

namespace game {

namespace {

constexpr float kHitHeight = 1.3f;  // spark and shot aim above the feet, at the chest
// Made once: a hit asks for its template at every hit.
const std::string kHitSpark = "effects/HitSpark";
const std::string kRangedShot = "effects/RangedShot";

engine::Template* EffectTemplate(engine::Engine& eng, const std::string& id) {
    engine::Template* t = eng.assets().find<engine::Template>(id);
    if (!t) {
        static bool warned = false;
        if (!warned)
            eng.log().warning("combat effects: there is no template '" + id +
                              "' in the content folder, so that effect is not shown");
        warned = true;
    }
    return t;
}

}  // namespace

void ShowHit(engine::Engine& eng, engine::SceneObject& victim) {
    engine::Template* t = EffectTemplate(eng, kHitSpark);
    if (!t || !eng.scene()) return;
    eng.scene()->instantiate(*t, victim.transform().position() + engine::Vec3(0, kHitHeight, 0),
                             engine::Quat(1, 0, 0, 0));
}

void ShowShot(engine::Engine& eng, const engine::Vec3& from, engine::SceneObject& target) {
    engine::Template* t = EffectTemplate(eng, kRangedShot);
    auto* tweens = eng.service<engine::Tweens>();
    if (!t || !eng.scene() || !tweens) return;
    const engine::Vec3 to = target.transform().position() + engine::Vec3(0, kHitHeight, 0);
    engine::Vec3 dir = to - from;
    // A direction of zero length cannot be normalized. The test uses the squared length, so 1e-6
    // means a distance of 0.001: a shot that starts closer than that to its aim point takes a
    // fixed facing instead.
    const engine::Quat facing = glm::dot(dir, dir) > 1e-6f
                                    ? engine::LookRotation(glm::normalize(dir))
                                    : engine::Quat(1, 0, 0, 0);
    engine::SceneObject& shot = eng.scene()->instantiate(*t, from, facing);
    // The aim point is worked out once at launch, so the shot does not follow a target that walks
    // on.
    tweens->move(shot, to, kShotSeconds).ease(engine::Ease::Linear);
}

void ShowFall(engine::Engine& eng, const ViewComponent& view, int level) {
    auto* tweens = eng.service<engine::Tweens>();
    if (!view.GameObject || !view.Model || !eng.scene() || !tweens) return;
    // Levels count from 1 and the list from 0: with 3 entries, levels 1 to 3 read indexes 0 to 2,
    // while 0 and 4 show nothing.
    if (level < 1 || level > static_cast<int>(view.VisualAndAnimations.size())) return;
    const engine::Template* model = view.VisualAndAnimations[size_t(level - 1)].ModelPrefab;
    if (!model) return;
    engine::Transform& from = view.Model->transform();
    engine::SceneObject& body = eng.scene()->instantiate(*model, from.position(), from.rotation());
    body.setName(view.GameObject->name() + " (fallen)");
    body.setLayer("DeadUnit");
    // The copy is not placed under the unit, so it takes the model's world scale to appear at the
    // same size.
    body.transform().setLocalScale(from.lossyScale());
    // Over onto its back, down into the ground, and shrunk away.
    const engine::Vec3 euler = body.transform().localEulerAngles();
    // The tipping takes 0.8 * 0.45 = 0.36 seconds, so the body is already on its back while it
    // goes on sinking and shrinking.
    tweens->rotate(body, engine::Vec3(euler.x - 85, euler.y, euler.z), kFallSeconds * 0.45f);
    tweens->move(body, from.position() - engine::Vec3(0, 1.2f, 0), kFallSeconds)
        .ease(engine::Ease::InQuad);
    tweens->scale(body, from.lossyScale() * 0.3f, kFallSeconds).ease(engine::Ease::InQuad);
    // The delay equals the length of the sinking and shrinking, so the body goes when they end. A
    // shorter delay would cut them off.
    eng.scene()->destroy(body, kFallSeconds);
}

}  // namespace game
