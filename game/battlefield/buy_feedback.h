#pragma once
// What the player sees of a purchase: the price popping out of the coin counter ("-14" by a
// coin on a small plate that drops away and fades), and the bought monster appearing in a burst
// on its slot, its model springing up from small. Cosmetic only; every piece is over within a
// second, and the templates end themselves with their AutoDestroy.
//
// Templates by id in the content folder: "ui/CoinPop" (placed under the counter's plate, just
// below it; its first Text takes the price) and "effects/SpawnBurst" (placed on the monster's
// feet as a child of its root, so it leans with it on the tray). A missing template is one
// warning in the log and no effect.
namespace engine {
class Engine;
class SceneObject;
class Text;
}  // namespace engine

namespace game {

inline constexpr float kCoinPopSeconds = 0.6f;  // the price drops away, fading in its second half
inline constexpr float kSpawnBurstSeconds = 0.3f;  // the burst grows to its full size
inline constexpr float kSpawnPopFrom = 0.5f;       // the new model starts at this fraction
inline constexpr float kSpawnPopSeconds = 0.25f;   // ... and springs to its size

// `cost` coins leaving the counter whose amount is `counter`.
void ShowCoinPop(engine::Engine& engine, engine::Text& counter, int cost);
// A burst at the feet of the monster `root`, and its `model` springing up.
void ShowSpawnBurst(engine::Engine& engine, engine::SceneObject& root, engine::SceneObject& model);

}  // namespace game
