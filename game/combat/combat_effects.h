#pragma once
// What the player sees of a fight beyond the animations: a spark on every hit, the shot of a
// ranged attack flying from the fire point to the target, and a dead unit's body falling over
// and sinking away. All of it is cosmetic: the damage itself is dealt at once by the damage
// system, and the pieces end themselves (effect templates carry their own AutoDestroy).
//
// Templates, by id in the content folder: "effects/HitSpark" (played at the victim, a little
// above its feet) and "effects/RangedShot" (moved to the target in kShotSeconds). A missing
// template is one warning in the log and no effect.
#include "engine/core/math.h"

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace game {

struct ViewComponent;

inline constexpr float kShotSeconds = 0.18f;  // flight of a ranged shot
inline constexpr float kFallSeconds = 0.8f;   // a dead body falls, sinks and is gone

// A spark over `victim`.
void ShowHit(engine::Engine& engine, engine::SceneObject& victim);
// A shot from `from` (world) to `target`'s chest.
void ShowShot(engine::Engine& engine, const engine::Vec3& from, engine::SceneObject& target);
// A copy of the unit's model of `level` (its VisualAndAnimations entry) where the model stands,
// falling over and sinking into the ground; the unit itself is hidden by the caller. Units
// without views or visuals for that level show nothing.
void ShowFall(engine::Engine& engine, const ViewComponent& view, int level);

}  // namespace game
