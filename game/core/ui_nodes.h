#pragma once
// Small helpers the interface scripts and systems share: checked child lookups, show/hide,
// and the engine services they animate and report through. A missing node or service is a
// content or set-up fault: these throw std::runtime_error naming the node, the index and the
// scene (the engine logs it and the frame goes on).
#include <string>

#include "ecs/ecs.hpp"
#include "engine/core/math.h"

namespace engine {
class Engine;
class Scene;
class SceneObject;
class Transform;
class Tweens;
class Analytics;
}  // namespace engine

namespace game {

class GameState;
class MenuMB;
struct InterfaceComponent;

// Child `index` of `node`; `what` names the role for the message ("CollectionMenu").
engine::Transform& ChildOf(engine::Transform* node, int index, const std::string& what);
// `node`, or a throw naming `what` when it is null.
engine::Transform& Node(engine::Transform* node, const std::string& what);
// Sets the node's object active (shown) or inactive (hidden). Null is a throw naming `what`.
void SetShown(engine::Transform* node, bool shown, const std::string& what);

// The scene's tween service; throws when the engine has none (InstallUi adds it).
engine::Tweens& TweensOf(engine::Engine& engine);
// Position tween of `node`'s world position to `target` over `seconds` (default ease).
void MoveTo(engine::Engine& engine, engine::Transform& node, const engine::Vec3& target,
            float seconds);

// The active scene; throws when there is none.
engine::Scene& ActiveScene(engine::Engine& engine);

// The interface entity's component; throws when InitInterface has not created it yet.
InterfaceComponent& InterfaceOf(ecs::World& world, const GameState& state);

// The hub's "open the collection view" for its one caller outside the hub, the input system (a
// card pressed on the main menu), which may not include the hub. RegisterHub sets the opener
// once per process; until then OpenCollectionView opens nothing and returns false.
void SetCollectionOpener(void (*open)(MenuMB& menu));
bool OpenCollectionView(MenuMB& menu);

// The level-start report sent when a battle begins (the play button, and the first tutorial
// battle at set-up): level id from Settings.Level, frame-rate flag on, no skin, the active
// scene's name as the game type. Logs an error and sends nothing when the engine has no
// analytics service.
void SendLevelStart(engine::Engine& engine, const GameState& state);

}  // namespace game
